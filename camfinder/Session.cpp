// The finder handle, the search and its progress, the lookup of the
// camera a command names, and the library's results made failures.
#include "Session.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "FixedText.h"
#include "Progress.h"

namespace {

// Carries a command from the search for cameras to the library calls made on one of them.
// SearchOnce fills the finder handle with numbered cameras, Resolve picks one of these, refreshes
// it and hands over the credentials, and Run or RunAction then make the request. Results other
// than QVF_OK pass through FailureOf and ExplainResult to become thrown failures. The handle, the
// count of lost answers and the set of checked cameras belong to the latest search, so a camera
// index must not be used after another one. The rest writes results, formats times and handles
// Ctrl-C during a wait.
std::string Capitalized(std::string text)
{
    // Only ASCII a to z is changed, and empty text passes through: "reading the date and time"
    // becomes "Reading the date and time" for the progress label.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

std::string Camera::Label() const
{
    return "camera " + mac + (name.empty() ? std::string() : " (" + name + ")");
}

int SearchAdapters(QVFFinderHandle finder, const std::vector<std::string>& adapters)
{
    if (adapters.empty())
        return QVFFinderSearchAdapters(finder);
    // The pointers refer to the strings in `adapters`, which must stay unchanged until the library
    // call returns.
    std::vector<const char*> names;
    for (const std::string& adapter : adapters)
        names.push_back(adapter.c_str());
    return QVFFinderSearchAdapterList(finder, names.data(), static_cast<int>(names.size()));
}

Session::Session(FILE* results, std::vector<std::string> adapters)
    : results_(results), adapters_(std::move(adapters)), finder_(QVFCreateFinder())
{
    // Throwing from the constructor means the destructor does not run, so QVFDestroyFinder is not
    // called on a null handle.
    if (!finder_)
        throw Failure(ExitStatus::Failed, "the finder library could not start (out of memory?)");
}

Session::~Session()
{
    QVFDestroyFinder(finder_);
}

// Every adapter the library searches on today; a choice of adapter
// (--interface) would be given to the library here once it takes one.
namespace {

// The library's word of a search's progress, on the searching thread.
void ShowSearchProgress(int camerasListed, int request, void* userData)
{
    // `userData` must be the Progress that SearchOnce registered. Four cameras on the second
    // request give "Searching for cameras: 4 found; asking again, as answers were lost (request
    // 2)"; on the first request the part after the semicolon is left out.
    std::string label = "Searching for cameras: " + std::to_string(camerasListed) + " found";
    if (request > 1)
        label += "; asking again, as answers were lost (request " + std::to_string(request) + ")";
    static_cast<Progress*>(userData)->SetLabel(label);
}

}  // namespace

int Session::SearchOnce()
{
    // Declared outside the block so that the result outlives the progress display, which ends with
    // the block.
    int answered;
    {
        Progress progress("Searching for cameras");
        QVFSetSearchProgress(finder_, ShowSearchProgress, &progress);
        answered = SearchAdapters(finder_, adapters_);
        // Must come before the block ends: the library holds a pointer to the local Progress,
        // which would otherwise dangle.
        QVFSetSearchProgress(finder_, nullptr, nullptr);
    }
    credentialsChecked_.clear();  // a search renumbers the cameras
    // If the count cannot be read it is set to 0, so that no number from an earlier search lingers
    // and colours the messages of this one.
    if (QVFGetSearchLostAnswers(finder_, &lost_) != QVF_OK)
        lost_ = 0;
    // A failed search and one without answers both give 0, and a negative count is raised to 0.
    // Callers need to test for 0 only.
    return answered == QVF_OK ? std::max(0, QVFGetCameraNum(finder_)) : 0;
}

std::string Session::LostAnswersSentence() const
{
    if (lost_ == 0)
        return "";
    return "The search lost " + std::to_string(lost_) +
           " answer(s) for want of receive buffer, even after asking again, so cameras may be "
           "missing from it; search again, or raise net.core.rmem_max.";
}

// Only builds the failure; the caller throws it. With lost answers the camera may be there but
// unheard, so the status changes from NotFound to AnswersLost and the sentence about the loss is
// added.
Failure Session::NotAmongTheFound(const std::string& sentence) const
{
    if (lost_ == 0)
        return Failure(ExitStatus::NotFound, sentence);
    return Failure(ExitStatus::AnswersLost, sentence + " " + LostAnswersSentence());
}

namespace {

const char* WhyLeftOut(int searched)
{
    // A null result stands for any other state. NoCameraAnswered then names the adapter neither as
    // searched nor as left out.
    switch (searched) {
    case QVF_ADAPTER_NOT_UP:
        return "not up";
    case QVF_ADAPTER_NO_CARRIER:
        return "no cable or link";
    case QVF_ADAPTER_NO_ADDRESS:
        return "no IPv4 address";
    case QVF_ADAPTER_SEND_FAILED:
        return "the request could not be sent";
    default:
        return nullptr;
    }
}

std::string Listed(const std::vector<std::string>& items)
{
    std::string text;
    // The test for the first item comes before the one for the last, so a single item gets no
    // "and". Three items give "eth0, eth1 and wlan0".
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

}  // namespace

// Lost answers are looked at first, since they prove that something replied and advice about
// cables or power would mislead. Otherwise the adapters of the search are sorted into searched and
// left out, and the message depends on whether any was searched at all.
Failure Session::NoCameraAnswered() const
{
    // Answers came, but none could be taken.
    if (lost_ > 0)
        return Failure(ExitStatus::AnswersLost, "No camera was listed. " + LostAnswersSentence());
    // Which adapters the search went out of, and which it left out and why.
    std::vector<std::string> searched, leftOut, all;
    for (int i = 0; i < QVFGetAdapterNum(finder_); ++i) {
        _QVFAdapterInfo adapter;
        if (QVFGetAdapterInfo(finder_, i, &adapter) != QVF_OK)
            continue;
        const std::string name = FieldText(adapter.name);
        // Noted whatever the adapter's state, so that the check of the names from the command line
        // below does not call an adapter missing when it is merely down.
        all.push_back(name);
        if (adapter.searched == QVF_ADAPTER_SEARCHED)
            searched.push_back(name + " (" + FieldText(adapter.ipAddress) + ")");
        else if (const char* why = WhyLeftOut(adapter.searched))
            leftOut.push_back(name + " (" + why + ")");
    }
    for (const std::string& named : adapters_)
        if (std::find(all.begin(), all.end(), named) == all.end())
            leftOut.push_back(named + " (no such adapter here)");
    const std::string omitted = leftOut.empty() ? "" : "; left out: " + Listed(leftOut);
    // With no adapter searched, the silence says nothing about the cameras, so the advice concerns
    // this host's cable and address.
    if (searched.empty())
        return Failure(ExitStatus::NoAnswer,
                       "No adapter of this host could be searched" + omitted +
                           ". Connect the cable to the cameras' network, or give the adapter an "
                           "address (any will do: cameras are found by broadcast).");
    return Failure(ExitStatus::NoAnswer,
                   "No camera answered the search on " + Listed(searched) + omitted +
                       ". Check that the cameras are switched on and connected to one of these "
                       "networks; they are found by broadcast whatever their addresses.");
}

int Session::Search()
{
    const int count = SearchOnce();
    if (count == 0)
        throw NoCameraAnswered();
    return count;
}

// Cameras whose details or hardware address cannot be read are skipped. A camera's place in the
// returned vector can therefore differ from its index, and library calls must use Camera::index.
std::vector<Camera> Session::Discovered() const
{
    std::vector<Camera> cameras;
    for (int index = 0; index < QVFGetCameraNum(finder_); ++index) {
        Camera camera;
        camera.index = index;
        // Set anew for each camera, because the call receives it by address and may change it.
        uint32_t size = sizeof camera.info;
        MAC_ADDR mac{};
        if (QVFGetCameraInfoL(finder_, index, &camera.info.header, &size) != QVF_OK ||
            QVFGetCameraMAC(finder_, index, &mac) != QVF_OK)
            continue;
        // The address commands find a camera by, which is the one its
        // answers come from.
        camera.mac = FormatHardwareAddress(mac.addr);
        camera.name = FieldText(camera.info.cameraName);
        // If the adapter is unknown the camera is still listed, with an empty adapter name.
        if (QVFGetCameraAdapter(finder_, index, &camera.adapterInfo) == QVF_OK)
            camera.adapter = FieldText(camera.adapterInfo.name);
        cameras.push_back(camera);
    }
    return cameras;
}

FailureContext ContextOf(const Camera& camera, const std::string& doing)
{
    // Responder, cameraAnswered and refusalCode keep their defaults: the camera itself, not yet
    // answered, no code. FailureOf sets them for a real operation; Resolve relies on the defaults.
    FailureContext context;
    context.camera = camera.Label();
    context.operation = doing;
    context.cameraArgument = camera.argument;
    context.credentialsGiven = camera.credentialsGiven;
    return context;
}

Camera Session::Resolve(const CameraSelector& selector, const Credentials& credentials)
{
    // Searches first, because an index or a hardware address can be looked up only among the
    // cameras the finder holds. Search throws when there are none, so `count` is at least 1 below.
    const int count = Search();
    Camera camera;
    camera.argument = selector.text;
    camera.credentialsGiven = credentials.given;
    if (selector.mac) {
        MAC_ADDR wanted;
        std::memcpy(wanted.addr, selector.mac->data(), 6);
        camera.index = QVFFindCameraIdxByMAC(finder_, &wanted);
        if (camera.index < 0)
            throw NotAmongTheFound("No camera with the hardware address " +
                              FormatHardwareAddress(selector.mac->data()) + " answered; " +
                              std::to_string(count) +
                              " other camera(s) did. 'camfinder search' lists them.");
        camera.mac = FormatHardwareAddress(selector.mac->data());
    } else {
        // Valid indexes run from 0 to count - 1: with 3 cameras, index 2 is the last one accepted
        // and 3 is turned down.
        if (selector.index >= count)
            throw NotAmongTheFound("No camera has the index " + std::to_string(selector.index) + ": " +
                              std::to_string(count) + " camera(s) answered, numbered 0 to " +
                              std::to_string(count - 1) +
                              ". Indexes follow the order of the answers and may change from one "
                              "run to the next; a hardware address always names the same camera.");
        camera.index = selector.index;
        MAC_ADDR mac{};
        QVFGetCameraMAC(finder_, camera.index, &mac);
        camera.mac = FormatHardwareAddress(mac.addr);
    }

    uint32_t size = sizeof camera.info;
    int refreshed;
    {
        Progress progress("Asking " + camera.Label() + " for its details");
        // Unlike QVFGetCameraInfoL, which reads what the search already holds, this asks the
        // camera. It thus also proves that the camera answers requests addressed to it, which
        // FailureOf builds on later.
        refreshed = QVFGetCameraInfo(finder_, camera.index, &camera.info.header, &size);
    }
    if (refreshed != QVF_OK) {
        // Name it as the search heard it.
        _QVFCamInfo heard{};
        size = sizeof heard;
        // The name is still empty at this point, so without this the failure would show the
        // hardware address alone. If this call fails too, the address has to do.
        if (QVFGetCameraInfoL(finder_, camera.index, &heard.header, &size) == QVF_OK)
            camera.name = FieldText(heard.cameraName);
        // cameraAnswered is still false in this context, so a QVF_ERR_FAILED is explained as
        // silence after the search, not as a refusal.
        throw ExplainResult(refreshed, ContextOf(camera, "reading its details"));
    }
    camera.name = FieldText(camera.info.cameraName);

    // Stored in the finder under the camera's index, so this has to follow the search that gave
    // out the index. Without given credentials nothing is set.
    if (credentials.given && QVFSetFinderCamAuth(finder_, camera.index, credentials.user.c_str(),
                                                 credentials.password.Text().c_str()) != QVF_OK)
        throw Failure(ExitStatus::Failed,
                      camera.Label() + ": the library did not take the credentials.");
    return camera;
}

Failure Session::FailureOf(const Camera& camera, const Operation& operation, int code,
                           int32_t refusalCode) const
{
    FailureContext context = ContextOf(camera, operation.doing);
    context.responder = operation.responder;
    // Otherwise it answered the refresh of Resolve() moments ago.
    context.cameraAnswered = !operation.failureIsSilence;
    context.refusalCode = refusalCode;
    return ExplainResult(code, context);
}

void Session::CheckCredentialsOnce(const Camera& camera, const Operation& operation)
{
    // The library reports refusals and wrong credentials alike; asking first
    // tells them apart without a second wrong attempt, which a camera that
    // locks after a few would count.
    if (!operation.carriesCredentials || operation.failureIsSilence ||
        credentialsChecked_.count(camera.index) > 0)
        return;
    // The verdict is kept outside the block, so the spinner is gone before a failure is thrown or
    // the operation starts its own.
    int verdict;
    {
        Progress progress("Checking the credentials with " + camera.Label());
        verdict = QVFFinderVerifyAuth(finder_, camera.index);
    }
    // These two verdicts are final and are reported under the name of the operation the user asked
    // for, not as a failed check.
    if (verdict == QVF_ERR_AUTH || verdict == QVF_ERR_AUTH_LOCKED)
        throw FailureOf(camera, operation, verdict);
    if (verdict != QVF_OK) {
        // Any other verdict leaves the credentials undecided. The copy marks the failure as
        // silence, so that for a request to the camera itself it is explained as no answer
        // (NoAnswer) and not as a refusal (Refused).
        Operation silent = operation;
        silent.failureIsSilence = true;
        throw FailureOf(camera, silent, QVF_ERR_FAILED);
    }
    // Reached only after QVF_OK. Later operations on this camera skip the check until a new search
    // clears the set.
    credentialsChecked_.insert(camera.index);
}

void Session::Run(const Camera& camera, const Operation& operation,
                  const std::function<int(QVFFinderHandle)>& call)
{
    // The check comes first and throws on failure, so `call` is not made with credentials the
    // camera has just turned down.
    CheckCredentialsOnce(camera, operation);
    int code;
    {
        Progress progress(Capitalized(operation.doing));
        code = call(finder_);
    }
    if (code != QVF_OK)
        throw FailureOf(camera, operation, code);
}

_QVFFinderResult
Session::RunAction(const Camera& camera, const Operation& operation, bool noWait,
                   const std::function<int(QVFFinderHandle, _QVFFinderResult*)>& call)
{
    CheckCredentialsOnce(camera, operation);
    // Zeroed so that failureCode reads 0, meaning no refusal code, if the call fails without
    // filling in the record.
    _QVFFinderResult result{};
    int code;
    {
        Progress progress(Capitalized(operation.doing));
        code = call(finder_, &result);
    }
    if (code != QVF_OK)
        throw FailureOf(camera, operation, code, result.failureCode);
    // waitTime is in milliseconds. The note rounds it up to whole seconds: 1500 gives (1500 + 999)
    // / 1000 = 2, and 1000 gives 1. The note lives to the end of this block and so covers the
    // whole wait. With noWait the caller still finds the time in the returned record.
    if (!noWait && result.waitTime > 0) {
        // Ctrl-C during the wait must not hide that the camera took the request.
        const InterruptNote note(Printable(camera.Label()) + ": " + operation.doing +
                                 " was accepted; interrupted while waiting the " +
                                 std::to_string((result.waitTime + 999) / 1000) +
                                 " s the camera asked for, so it may not be ready yet.");
        WaitWithProgress("Waiting as " + camera.Label() + " asked",
                         std::chrono::milliseconds(result.waitTime));
    }
    return result;
}

namespace {

Failure WriteFailure()
{
    // Reads errno, so it has to be built right after the failed write, before another call can
    // change it.
    return Failure(ExitStatus::Failed,
                   std::string("cannot write the results to standard output: ") +
                       std::strerror(errno));
}

}  // namespace

void Session::Print(const Report& report, OutputFormat format, bool crlf) const
{
    if (!report.Print(results_, format, crlf))
        throw WriteFailure();
}

void Session::Write(const std::string& text) const
{
    // The flush brings out errors that buffering would hide until the program ends, such as a full
    // disk.
    if (std::fputs(text.c_str(), results_) < 0 || std::fflush(results_) != 0)
        throw WriteFailure();
}

bool Session::ResultsOnTerminal() const
{
    return isatty(fileno(results_)) == 1;
}

bool Session::ResultsClosed() const
{
    // poll reports these whether asked for or not.
    pollfd output{fileno(results_), 0, 0};
    // The timeout of 0 makes this a look at the present state that returns at once, so it can be
    // called repeatedly without delaying the caller.
    return poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0;
}

std::string LocalTimeText(uint32_t seconds)
{
    std::time_t time = seconds;
    std::tm local{};
    localtime_r(&time, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // RFC 3339 writes the offset with a colon: +0200 becomes +02:00.
    std::string shown = text;
    // The colon goes in before the last two characters: "2024-05-01T12:00:00+0200" has 24, so it
    // lands at position 22. The length test keeps size() - 2 from wrapping around on short text.
    if (shown.size() >= 5)
        shown.insert(shown.size() - 2, ":");
    return shown;
}

namespace {

// The note InterruptNote prints; a fixed buffer, as a signal handler may
// touch nothing else.
char gInterruptNote[512];
// The text carries no terminating null; this length alone says how much the handler writes.
size_t gInterruptNoteLength = 0;

void PrintNoteAndStop(int signal)
{
    if (isatty(STDERR_FILENO))
        (void)!write(STDERR_FILENO, "\r\033[K", 4);  // over the progress bar
    (void)!write(STDERR_FILENO, gInterruptNote, gInterruptNoteLength);
    ::signal(signal, SIG_DFL);
    // With the default action back in place, the repeated signal ends the process as interrupted,
    // so a calling shell sees the Ctrl-C and not an ordinary exit.
    raise(signal);
}

}  // namespace

InterruptNote::InterruptNote(const std::string& sentence)
{
    const std::string line = "camfinder: " + sentence + "\n";
    // A longer line is cut at 512 bytes and then loses its newline as well.
    gInterruptNoteLength = std::min(line.size(), sizeof gInterruptNote);
    std::memcpy(gInterruptNote, line.data(), gInterruptNoteLength);
    // Installed last, so the handler cannot run before text and length are in place.
    previous_ = signal(SIGINT, PrintNoteAndStop);
}

// Takes the handler away before clearing the length. Buffer and length are shared by all notes, so
// only one may live at a time: an inner note would overwrite the outer one's text and leave its
// length at 0.
InterruptNote::~InterruptNote()
{
    signal(SIGINT, previous_);
    gInterruptNoteLength = 0;
}
