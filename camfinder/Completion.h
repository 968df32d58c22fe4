// How the words of camfinder's command line complete in a shell: the hints
// an option's definition gives, and the command tree read as the completions
// see it. The completions themselves are written from it (CompletionScripts).
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// Hints for values the tree cannot tell apart by their type: checks that
// accept anything and show nothing in --help. A type named FILE completes to
// files already, and a choice of words (CLI::IsMember) to those words.
CLI::Validator CompletesFiles(const std::string& extension);  // names ending .extension
CLI::Validator CompletesAdapters();                           // the host's network adapters

// What a value or argument offers.
struct ValueCompletion {
    enum Kind { Nothing, Choices, Files, Adapters };
    Kind kind = Nothing;
    std::vector<std::string> choices;
    std::string extension;  // Files: only names ending so (and folders); empty: any
};

struct CompletedOption {
    std::vector<std::string> names;  // with their dashes, short ones first: -m, --model
    std::string description;
    bool takesValue = false;
    bool repeats = false;  // may be given more than once
    ValueCompletion value;
    bool followsCommand = false;  // an option of the tool that a command takes too
};

struct CompletedArgument {
    std::string name;  // CAMERA, FILE...
    bool repeats = false;
    ValueCompletion value;
};

struct CompletedCommand {
    std::string name;
    std::string summary;
    std::vector<CompletedOption> options;
    std::vector<CompletedArgument> arguments;  // in order
};

struct CompletionTree {
    std::vector<CompletedOption> toolOptions;
    std::vector<CompletedCommand> commands;
};

// Reads the tree main() parses; hidden options are left out.
CompletionTree ReadCompletionTree(CLI::App& app);
