// camfinder: finds LANDAP network cameras and reads and changes their
// settings through the finder library's exported functions.
#include <cstdio>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "Credentials.h"
#include "Report.h"
#include "ExitStatus.h"
#include "Session.h"
#include "ToolOutput.h"

namespace {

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

}  // namespace

int main(int argc, char** argv)
{
    // A password in the environment is in the process's memory from the start.
    if (std::getenv(kPasswordVariable) || std::getenv(kNewPasswordVariable))
        GuardSecrets();

    CLI::App app{"Finds LANDAP network cameras on this host's networks and reads and changes "
                 "their settings.\nCAMERA is a hardware address (stable) or an index in the "
                 "order the cameras answer this run's search.",
                 "camfinder"};
    app.set_version_flag("--version", "camfinder " CAMFINDER_VERSION);
    app.require_subcommand(1, 1);
    // Options of the tool itself may also follow the command.
    app.fallthrough();
    bool verbose = false;
    app.add_flag("--verbose,-v", verbose, "show the library's own diagnostics on standard error");
    std::vector<std::string> adapters;
    app.add_option("--interface", adapters,
                   "search only this adapter of the host (repeatable); default: every adapter")
        ->type_name("NAME");
    std::string passwordTrap;
    RefusePasswordArguments(app, passwordTrap);
    app.footer(std::string("\n") + kExitStatuses + "\nSee camfinder(1) for more.");

    CommandList commands = AllCommands();
    for (const auto& command : commands) {
        CLI::App* sub = app.add_subcommand(command->Name(), command->Summary());
        command->Define(*sub);
        sub->footer(kShortExitStatuses);
    }

    const char* kMoreHelp =
        "Run 'camfinder --help' for the commands, 'camfinder COMMAND --help' for their options.";
    auto isCommand = [&](const std::string& word) {
        for (const auto& command : commands)
            if (command->Name() == word)
                return true;
        return false;
    };
    if (argc == 1) {
        std::fputs(app.help().c_str(), stderr);
        return static_cast<int>(ExitStatus::Usage);
    }
    if (argv[1][0] != '-' && !isCommand(argv[1])) {
        std::fprintf(stderr, "camfinder: '%s' is not a command. %s\n", Printable(argv[1]).c_str(),
                     kMoreHelp);
        return static_cast<int>(ExitStatus::Usage);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0)
            return app.exit(error);  // --help, --version
        std::fprintf(stderr, "camfinder: %s\n%s\n", error.what(), kMoreHelp);
        return static_cast<int>(ExitStatus::Usage);
    }

    Command* chosen = nullptr;
    for (const auto& command : commands)
        if (app.got_subcommand(command->Name()))
            chosen = command.get();

    try {
        CheckNoPasswordArgument(app);
        chosen->Validate();
        ToolOutput output(verbose);
        Session session(output.Results(), adapters);
        chosen->Run(session);
        // A result about every camera the search found misses those whose
        // answers were lost.
        if (session.LostAnswers() > 0 && chosen->CoversTheSearch())
            throw Failure(ExitStatus::AnswersLost, session.LostAnswersSentence());
    } catch (const Failure& failure) {
        std::fprintf(stderr, "camfinder: %s\n", Printable(failure.what()).c_str());
        return static_cast<int>(failure.status());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "camfinder: %s\n", error.what());
        return static_cast<int>(ExitStatus::Failed);
    }
    return static_cast<int>(ExitStatus::Ok);
}
