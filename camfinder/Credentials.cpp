// Reading the credentials: the password file, the environment and the
// prompt, and keeping the password out of core dumps and the command line.
#include "Credentials.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "ExitStatus.h"

namespace {

// The terminal's state while a prompt has echo off, so that Ctrl-C does not
// leave the user's shell without echo.
int gTerminal = -1;
// Prompt fills this before it sets gTerminal, so the contents mean something just while gTerminal
// is 0 or more. The signal handler relies on that order.
termios gSavedTerminal;

// Runs as a signal handler, so it keeps to calls that POSIX allows there. With gTerminal at -1 no
// prompt has echo off, and the terminal is left alone.
void RestoreTerminalAndDie(int signal)
{
    if (gTerminal >= 0)
        tcsetattr(gTerminal, TCSAFLUSH, &gSavedTerminal);
    ::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so the default action strikes when this
    // returns. The parent then sees a process ended by the signal, not an ordinary exit.
    raise(signal);
}

// The message gives the size and never the text, since the text may be a password. Exactly 48
// bytes pass; 49 throw.
void CheckLength(const std::string& what, const std::string& text)
{
    if (text.size() > kCredentialLimit)
        throw UsageError(what + " is " + std::to_string(text.size()) +
                         " bytes long; cameras take at most " + std::to_string(kCredentialLimit));
    if (text.find('\0') != std::string::npos)
        throw UsageError(what + " contains a NUL byte, which cameras cannot take");
}

// An empty input is not an error here: getline sets the fail bit but not the bad bit, and the
// result is an empty password. Further lines are left unread.
Secret FirstLineOf(std::istream& in, const std::string& name)
{
    std::string line;
    std::getline(in, line);
    if (in.bad())
        throw UsageError("cannot read the password from " + name);
    // A file with CR LF line ends leaves the CR on the line, where it would count as part of the
    // password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return Secret(std::move(line));
}

Secret FromFile(const std::string& path)
{
    if (path == "-")
        return FirstLineOf(std::cin, "standard input");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("cannot read the password file " + path + ": " + std::strerror(errno));
    return FirstLineOf(in, path);
}

Secret Prompt(const char* prompt)
{
    // Opening the terminal itself lets the prompt work when standard input and output are
    // redirected. O_CLOEXEC keeps the descriptor from programs the process might start.
    int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        throw UsageError(
            std::string("no password given and no terminal to ask for it: give it with "
                        "--password-file FILE or in ") +
            kPasswordVariable);
    termios quiet;
    const bool canSilence = tcgetattr(terminal, &gSavedTerminal) == 0;
    if (canSilence) {
        // Order matters from here: the saved state is complete, then the handlers go in, and only
        // then does echo go off. A signal at any later point finds what it needs to restore.
        gTerminal = terminal;
        signal(SIGINT, RestoreTerminalAndDie);
        signal(SIGTERM, RestoreTerminalAndDie);
        quiet = gSavedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops input typed before the prompt, so stray keys do not become part of
        // the password.
        tcsetattr(terminal, TCSAFLUSH, &quiet);
    }
    (void)!write(terminal, prompt, strlen(prompt));

    std::string line;
    char c;
    // The terminal is read byte by byte, with the newline consumed but not stored. End of input
    // ends the answer too.
    while (read(terminal, &c, 1) == 1 && c != '\n')
        line += c;

    if (canSilence) {
        tcsetattr(terminal, TCSAFLUSH, &gSavedTerminal);
        // Cleared before the descriptor is closed, so that the handler cannot act on a closed
        // descriptor or on one reused for something else.
        gTerminal = -1;
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
    }
    (void)!write(terminal, "\n", 1);
    close(terminal);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return Secret(std::move(line));
}

}  // namespace

void GuardSecrets()
{
    // A static initialiser runs once however many secrets are made, and C++ makes other threads
    // wait for it. The variable exists for that effect; its value is not used.
    static const bool guarded = [] {
        const rlimit noCore{0, 0};
        return setrlimit(RLIMIT_CORE, &noCore) == 0 && prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    }();
    (void)guarded;
}

Secret::~Secret()
{
    Wipe();
}

Secret::Secret(Secret&& other) noexcept : text_(std::move(other.text_))
{
    other.Wipe();
}

Secret& Secret::operator=(Secret&& other) noexcept
{
    // Without this test, assigning a secret to itself would wipe it.
    if (this != &other) {
        // The old text has to be wiped first, because the move may free or reuse its buffer.
        Wipe();
        text_ = std::move(other.text_);
        other.Wipe();
    }
    return *this;
}

void Secret::Wipe()
{
    // A plain memset on a buffer about to be released may be removed by the compiler;
    // explicit_bzero may not. This must come before clear(), which sets the size to 0 and would
    // leave nothing to overwrite.
    if (!text_.empty())
        explicit_bzero(text_.data(), text_.size());
    text_.clear();
}

Secret ReadPassword(const PasswordSource& source)
{
    // The Secret constructor also calls this, but only once it already holds text. Calling it here
    // puts the guard in place before the password is read.
    GuardSecrets();
    Secret password;
    // The first source present wins, even if it gives an empty password: a variable set to nothing
    // still counts, and no prompt follows.
    if (!source.file.empty())
        password = FromFile(source.file);
    else if (const char* value = std::getenv(source.variable))
        password = Secret(value);
    else
        password = Prompt(source.prompt);
    CheckLength("the password", password.Text());
    return password;
}

Secret ReadNewPassword(const PasswordSource& source)
{
    GuardSecrets();
    Secret password;
    if (!source.file.empty() || std::getenv(source.variable)) {
        // There is nobody to ask twice when a file or variable supplies the password. ReadPassword
        // has also checked the length by the time it returns.
        password = ReadPassword(source);
    } else {
        password = Prompt(source.prompt);
        Secret second = Prompt("Repeat the new password: ");
        if (password.Text() != second.Text())
            throw UsageError("the two new passwords differ; nothing was changed");
        // One check covers both entries, as they are equal by now.
        CheckLength("the new password", password.Text());
    }
    // An empty password would let anyone on the network change the camera.
    if (password.Text().empty())
        throw UsageError("the new password is empty, which would leave the camera open to "
                         "anyone; nothing was changed");
    return password;
}

CLI::Validator UserName()
{
    // CLI11 takes an empty string as acceptance and anything else as the reason for refusal. The
    // second argument is the description shown in the help.
    return CLI::Validator(
        [](std::string& text) {
            return text.size() <= kCredentialLimit
                       ? std::string()
                       : "is longer than " + std::to_string(kCredentialLimit) +
                             " bytes, more than cameras take";
        },
        "NAME");
}

void CredentialOptions::Define(CLI::App& command)
{
    // This option has to be added first, because needs("--user") below looks it up by name. The
    // password file without a user name is then a parse error.
    command.add_option("--user,-u", user, "the camera's user name")->check(UserName());
    command
        .add_option("--password-file", passwordFile,
                    std::string("read the password from the first line of FILE (- for "
                                "standard input); without it ") +
                        kPasswordVariable + " or a prompt gives it")
        ->type_name("FILE")
        ->needs("--user");
}

// Unlike Define, this does not tie the password file to --user, so either may be given alone. A
// user name that is too long is still refused.
void CredentialOptions::DefineUnused(CLI::App& command)
{
    const char* unused = "accepted and not used: this command sends no credentials";
    command.add_option("--user,-u", user, unused)->check(UserName());
    command.add_option("--password-file", passwordFile, unused)->type_name("FILE");
}

Credentials CredentialOptions::Read() const
{
    Credentials credentials;
    // Without a user name no password source is touched: a set environment variable is ignored and
    // no prompt appears.
    if (user.empty())
        return credentials;
    credentials.given = true;
    credentials.user = user;
    credentials.password = ReadPassword({passwordFile, kPasswordVariable, "Password: "});
    return credentials;
}

// Both spellings are names of one option, so counting either finds both. CLI11 keeps a reference
// to `trap`, which therefore has to outlive the parsing.
void RefusePasswordArguments(CLI::App& app, std::string& trap)
{
    // Hidden: they exist only to refuse the value without echoing it.
    app.add_option("--password,--new-password", trap)->group("");
}

// Call it after parsing, on the app that RefusePasswordArguments was given: CLI11 throws when
// asked to count an option it does not know.
void CheckNoPasswordArgument(const CLI::App& app)
{
    if (app.count("--password") > 0)
        throw UsageError(std::string("camfinder takes no password on the command line, where the "
                                     "process list shows it to everyone; use --password-file "
                                     "FILE, the variables ") +
                         kPasswordVariable + " and " + kNewPasswordVariable + ", or the prompt");
}
