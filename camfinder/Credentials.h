// The user name and password that requests to a camera carry. The password
// comes from a file, the environment or a prompt without echo, never from
// the command line, where every user of the machine could read it.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

// Makes the process keep what it holds to itself from now on: no core
// file, no ptrace by other processes of the user, /proc entries for root
// alone. Called before a secret is read; it holds for the rest of the run.
void GuardSecrets();

// Text that is wiped from memory when it goes.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string text) : text_(std::move(text))
    {
        if (!text_.empty())
            GuardSecrets();
    }
    ~Secret();
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const std::string& Text() const { return text_; }

private:
    void Wipe();
    std::string text_;
};

struct Credentials {
    bool given = false;  // false: requests carry empty credentials
    std::string user;
    Secret password;
};

// The cameras take user names and passwords of at most this many bytes whole;
// the library cuts longer ones.
constexpr size_t kCredentialLimit = 48;

inline constexpr const char* kPasswordVariable = "CAMFINDER_PASSWORD";
inline constexpr const char* kNewPasswordVariable = "CAMFINDER_NEW_PASSWORD";

// Where a password comes from: a file ("-": standard input), else the
// environment variable, else a prompt on the terminal.
struct PasswordSource {
    std::string file;
    const char* variable;
    const char* prompt;
};

Secret ReadPassword(const PasswordSource& source);
// Asks twice on the terminal and insists that both agree.
Secret ReadNewPassword(const PasswordSource& source);

// Refuses user names the cameras cannot take whole.
CLI::Validator UserName();

// Adds --user and --password-file to a command.
struct CredentialOptions {
    std::string user;
    std::string passwordFile;

    void Define(CLI::App& command);
    // For a command that sends no credentials: the same options, taken so
    // that one command line serves every command, and never read.
    void DefineUnused(CLI::App& command);
    // Reads the password when a user name was given. Throws a usage Failure.
    Credentials Read() const;
};

// Refuses --password VALUE with a sentence that does not repeat VALUE.
void RefusePasswordArguments(CLI::App& app, std::string& trap);
void CheckNoPasswordArgument(const CLI::App& app);
