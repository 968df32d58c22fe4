// The tool's options, the commands of CommandTable.cpp under them, and the
// parse with its usage messages.
#include "CommandLine.h"

#include <cstdio>

#include "Completion.h"
#include "Credentials.h"
#include "ExitStatus.h"
#include "Report.h"

namespace {

// These texts are written by hand: a change to the values of ExitStatus has to be made here and in
// the short form below as well.
const char kExitStatuses[] =
    "Exit status:\n"
    "  0  done\n"
    "  1  other failure: cancelled, unreadable file, fault in camfinder\n"
    "  2  usage error: bad command line or value; nothing was sent\n"
    "  3  camera not found among those that answered the search\n"
    "  4  no answer: no camera answered the search, or the camera fell silent\n"
    "  5  refused: the camera answered but did not carry out the request\n"
    "  6  bad credentials: the camera did not accept the user name and password\n"
    "  7  interrupted: stopped by Ctrl-C or SIGTERM after reporting what was done\n"
    "  8  no free address: none left to give a camera\n"
    "  9  answers lost: the search lost answers, so cameras may be missing from it\n";

const char kShortExitStatuses[] =
    "Exit status: 0 done, 1 other failure, 2 usage error, 3 camera not found, 4 no answer, "
    "5 refused, 6 bad credentials, 7 interrupted, 8 no free address, 9 answers lost.";

const char kMoreHelp[] =
    "Run 'camfinder --help' for the commands, 'camfinder COMMAND --help' for their options.";

}  // namespace

CommandLine::CommandLine()
    : app_("Finds LANDAP network cameras on this host's networks and reads and changes "
           "their settings.\nCAMERA is a hardware address (stable) or an index in the "
           "order the cameras answer this run's search.",
           "camfinder")
{
    // The tool's options come first because CLI11 copies settings such as fallthrough from the
    // parent when a subcommand is created. Set afterwards, it would not reach the commands, and
    // "camfinder search --verbose" would be refused.
    DefineToolOptions();
    DefineCommands();
}

void CommandLine::DefineToolOptions()
{
    app_.set_version_flag("--version", "camfinder " CAMFINDER_VERSION);
    app_.require_subcommand(1, 1);
    // Options of the tool itself may also follow the command.
    app_.fallthrough();
    app_.add_flag("--verbose,-v", verbose_, "show the library's own diagnostics on standard error");
    app_.add_option("--interface", adapters_,
                    "search only this adapter of the host (repeatable); default: every adapter")
        ->type_name("NAME")
        ->check(CompletesAdapters());
    RefusePasswordArguments(app_, passwordTrap_);
    app_.footer(std::string("\n") + kExitStatuses + "\nSee camfinder(1) for more.");
}

void CommandLine::DefineCommands()
{
    // Define binds options to members of the command objects, so commands_ has to keep them alive
    // while app_ is in use.
    commands_ = AllCommands();
    for (const auto& command : commands_) {
        CLI::App* sub = app_.add_subcommand(command->Name(), command->Summary());
        command->Define(*sub);
        // Replaces the long footer that the subcommand took over from app_.
        sub->footer(kShortExitStatuses);
    }
}

bool CommandLine::IsCommand(const std::string& word) const
{
    for (const auto& command : commands_)
        if (command->Name() == word)
            return true;
    return false;
}

std::optional<int> CommandLine::Parse(int argc, char** argv)
{
    // Without arguments the help goes to standard error and the status is Usage, since nothing was
    // asked for; --help itself ends with 0.
    if (argc == 1) {
        std::fputs(app_.help().c_str(), stderr);
        return static_cast<int>(ExitStatus::Usage);
    }
    // Catches a mistyped command before CLI11 does, for a message that names the word. This looks
    // at the first argument only: after a leading option, the parse has to report it.
    if (argv[1][0] != '-' && !IsCommand(argv[1])) {
        std::fprintf(stderr, "camfinder: '%s' is not a command. %s\n", Printable(argv[1]).c_str(),
                     kMoreHelp);
        return static_cast<int>(ExitStatus::Usage);
    }
    try {
        // CLI11 throws for --help and --version as well, and only exit code 0 tells them from
        // errors.
        app_.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0)
            return app_.exit(error);  // --help, --version
        // CLI11 has its own code for each kind of error; all of them become Usage here, so that
        // they do not collide with the tool's statuses.
        std::fprintf(stderr, "camfinder: %s\n%s\n", error.what(), kMoreHelp);
        return static_cast<int>(ExitStatus::Usage);
    }
    return std::nullopt;
}

Command& CommandLine::Chosen() const
{
    // require_subcommand(1, 1) leaves exactly one after a parse.
    for (const auto& command : commands_)
        if (app_.got_subcommand(command->Name()))
            return *command;
    // Reached only when Chosen is called without a successful Parse before it.
    throw std::logic_error("no command parsed");
}

void CommandLine::CheckNoPasswordArgument() const
{
    ::CheckNoPasswordArgument(app_);
}
