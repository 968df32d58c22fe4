// Exit statuses of camfinder and the failure that carries one to main().
#pragma once

#include <stdexcept>
#include <string>

enum class ExitStatus : int {
    Ok = 0,
    Failed = 1,  // anything else: cancelled, unreadable file, fault in camfinder
    Usage = 2,  // bad command line; nothing was sent
    NotFound = 3,  // no such camera among those that answered
    NoAnswer = 4,  // no camera answered the search, or the camera went silent
    Refused = 5,  // the camera answered but did not carry out the request
    BadCredentials = 6,  // the camera did not accept the user name and password
    Interrupted = 7,  // stopped by SIGINT or SIGTERM; what was done has been reported
    NoFreeAddress = 8,  // no address left to give a camera
    AnswersLost = 9,  // the search lost answers: cameras may be missing from it
};

// A failure explained in a sentence for people; main() prints it on
// standard error and exits with its status.
class Failure : public std::runtime_error {
public:
    Failure(ExitStatus status, const std::string& sentence)
        : std::runtime_error(sentence), status_(status)
    {
    }
    ExitStatus status() const { return status_; }

private:
    ExitStatus status_;
};

inline Failure UsageError(const std::string& sentence)
{
    return Failure(ExitStatus::Usage, sentence);
}
