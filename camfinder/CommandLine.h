// camfinder's command line: the tool's own options and every command's, as
// one CLI11 tree that main() parses and the shell completions are written from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Commands.h"

class CommandLine {
public:
    CommandLine();

    CLI::App& App() { return app_; }
    // Parses the arguments. Returns the exit status when there is nothing to
    // run (help, the version, a usage error), having printed what it says.
    std::optional<int> Parse(int argc, char** argv);

    // After Parse: the command given and the tool's own options.
    Command& Chosen() const;
    bool Verbose() const { return verbose_; }
    const std::vector<std::string>& Adapters() const { return adapters_; }
    // Throws the usage error of a password given as an argument.
    void CheckNoPasswordArgument() const;

private:
    void DefineToolOptions();
    void DefineCommands();
    bool IsCommand(const std::string& word) const;

    CLI::App app_;
    CommandList commands_;
    bool verbose_ = false;
    std::vector<std::string> adapters_;
    std::string passwordTrap_;
};
