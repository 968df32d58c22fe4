// One run of camfinder against the library: the finder handle, the search,
// the camera the command names, and the checks of every library result.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Credentials.h"
#include "QVFLANFinderLib.h"
#include "Report.h"
#include "ResultMessages.h"
#include "Validation.h"

// A camera of this run's search: as its discovery reply described it, or
// refreshed by Resolve().
struct Camera {
    int index = -1;
    std::string mac;  // "00:00:5e:00:53:01"
    std::string name;
    std::string adapter;  // the host's adapter its answer came in on, "eth0"
    _QVFAdapterInfo adapterInfo{};  // that adapter as the search saw it; name empty if unknown
    std::string argument;  // as the command line named it
    bool credentialsGiven = false;
    _QVFCamInfo info{};

    // "camera 00:00:5e:00:53:01 (Door)"
    std::string Label() const;
};

// A request as the messages name it.
struct Operation {
    std::string doing;  // "reading the date and time"
    bool carriesCredentials = true;
    Responder responder = Responder::Camera;
    // The library's -1 stands for no usable reply only, never a refusal.
    bool failureIsSilence = false;
};

// The discovery out of every adapter of the host, or of those named.
int SearchAdapters(QVFFinderHandle finder, const std::vector<std::string>& adapters);

class Session {
public:
    // `adapters`: the ones to search (--interface); none: every adapter.
    Session(FILE* results, std::vector<std::string> adapters);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QVFFinderHandle Handle() const { return finder_; }
    const std::vector<std::string>& Adapters() const { return adapters_; }

    // The 3-second discovery, out of every adapter or those named. Returns
    // the number of cameras; throws when none answered.
    int Search();
    // The same without throwing: 0 when none answered.
    int SearchOnce();
    Failure NoCameraAnswered() const;
    // Answers the last search lost for want of receive buffer (what its last
    // request still lost, after the library asked again): cameras among them
    // are missing from the search.
    unsigned LostAnswers() const { return lost_; }
    // "The search lost 3 answers ..."; empty when it lost none.
    std::string LostAnswersSentence() const;
    // A camera or a model not among those the search found: NotFound, or,
    // when the search lost answers, AnswersLost with the sentence about them.
    Failure NotAmongTheFound(const std::string& sentence) const;
    // Every camera of the last search, from what its discovery reply carried;
    // nothing is sent.
    std::vector<Camera> Discovered() const;
    // Searches, finds the named camera, refreshes it and gives it the
    // credentials. Throws when it is not there or does not answer.
    Camera Resolve(const CameraSelector& selector, const Credentials& credentials);

    // Runs `call` (a library function for `camera`) with a spinner and
    // throws the explained failure unless it gives QVF_OK. The first request
    // of the run that carries credentials is preceded by their check, so that
    // wrong ones cost the camera one refusal and a refusal is told apart.
    void Run(const Camera& camera, const Operation& operation,
             const std::function<int(QVFFinderHandle)>& call);
    // The same for a command that changes something: `call` gets the result
    // record and must pass noWait 1; camfinder then waits the time the camera
    // asked for itself, as a progress bar, unless `noWait`.
    _QVFFinderResult RunAction(const Camera& camera, const Operation& operation, bool noWait,
                               const std::function<int(QVFFinderHandle, _QVFFinderResult*)>& call);

    // Writes `text` as it stands to standard output; throws when it cannot.
    void Write(const std::string& text) const;
    bool ResultsOnTerminal() const;
    // Whether nothing reads standard output any more: the pipe's other end
    // closed (`camfinder watch | head -1`), or the terminal went away.
    bool ResultsClosed() const;
    // Throws when standard output cannot take the report.
    void Print(const Report& report, OutputFormat format, bool crlf = false) const;

    // The failure for a result code of `operation`.
    Failure FailureOf(const Camera& camera, const Operation& operation, int code,
                      int32_t refusalCode = 0) const;

private:
    void CheckCredentialsOnce(const Camera& camera, const Operation& operation);

    FILE* results_;
    std::vector<std::string> adapters_;
    QVFFinderHandle finder_;
    std::set<int> credentialsChecked_;
    unsigned lost_ = 0;
};

// Seconds since 1970 as the host's local time in RFC 3339 form,
// "2024-05-01T12:00:00+02:00".
std::string LocalTimeText(uint32_t seconds);

// While it lives, Ctrl-C prints `sentence` on standard error before the
// run ends, so that what was already done is said.
class InterruptNote {
public:
    explicit InterruptNote(const std::string& sentence);
    ~InterruptNote();
    InterruptNote(const InterruptNote&) = delete;
    InterruptNote& operator=(const InterruptNote&) = delete;

private:
    void (*previous_)(int);
};

// The camera in the messages of a failure: "camera 00:00:5e:00:53:01 (Door)".
FailureContext ContextOf(const Camera& camera, const std::string& doing);
