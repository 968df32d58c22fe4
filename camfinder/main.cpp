// camfinder: finds LANDAP network cameras and reads and changes their
// settings through the finder library's exported functions.
#include <cstdio>
#include <cstdlib>

#include "CommandLine.h"
#include "Credentials.h"
#include "ExitStatus.h"
#include "Report.h"
#include "Session.h"
#include "ToolOutput.h"

namespace {

// Runs the command the line names; every failure ends as its exit status,
// explained on standard error.
int Run(const CommandLine& line)
{
    try {
        line.CheckNoPasswordArgument();
        Command& chosen = line.Chosen();
        chosen.Validate();
        ToolOutput output(line.Verbose());
        Session session(output.Results(), line.Adapters());
        chosen.Run(session);
        // A result about every camera the search found misses those whose
        // answers were lost.
        if (session.LostAnswers() > 0 && chosen.CoversTheSearch())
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

}  // namespace

int main(int argc, char** argv)
{
    // A password in the environment is in the process's memory from the start.
    if (std::getenv(kPasswordVariable) || std::getenv(kNewPasswordVariable))
        GuardSecrets();
    CommandLine line;
    if (std::optional<int> status = line.Parse(argc, argv))
        return *status;
    return Run(line);
}
