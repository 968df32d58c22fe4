#include "Session.h"

#include <cstring>
#include <ctime>

#include "FixedText.h"
#include "Progress.h"

namespace {

std::string Capitalized(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

std::string Camera::Label() const
{
    return "camera " + mac + (name.empty() ? std::string() : " (" + name + ")");
}

Session::Session(FILE* results) : results_(results), finder_(QVFCreateFinder())
{
    if (!finder_)
        throw Failure(ExitStatus::Failed, "the finder library could not start (out of memory?)");
}

Session::~Session()
{
    QVFDestroyFinder(finder_);
}

int Session::Search()
{
    int answered;
    {
        Progress progress("Searching for cameras");
        answered = QVFFinderSearch(finder_, 0);
    }
    if (answered != QVF_OK || QVFGetCameraNum(finder_) <= 0)
        throw Failure(ExitStatus::NoAnswer,
                      "No camera answered the search. Check that the cameras are switched on and "
                      "connected to this host's network segment; they are found by broadcast "
                      "whatever their addresses.");
    return QVFGetCameraNum(finder_);
}

Camera Session::Resolve(const CameraSelector& selector, const Credentials& credentials)
{
    const int count = Search();
    Camera camera;
    camera.argument = selector.text;
    camera.credentialsGiven = credentials.given;
    if (selector.mac) {
        MAC_ADDR wanted;
        std::memcpy(wanted.addr, selector.mac->data(), 6);
        camera.index = QVFFindCameraIdxByMAC(finder_, &wanted);
        if (camera.index < 0)
            throw Failure(ExitStatus::NotFound,
                          "No camera with the hardware address " +
                              FormatHardwareAddress(selector.mac->data()) + " answered; " +
                              std::to_string(count) +
                              " other camera(s) did. 'camfinder search' lists them.");
        camera.mac = FormatHardwareAddress(selector.mac->data());
    } else {
        if (selector.index >= count)
            throw Failure(ExitStatus::NotFound,
                          "No camera has the index " + std::to_string(selector.index) + ": " +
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
        refreshed = QVFGetCameraInfo(finder_, camera.index, &camera.info.header, &size);
    }
    if (refreshed != QVF_OK) {
        // Name it as the search heard it.
        _QVFCamInfo heard{};
        size = sizeof heard;
        if (QVFGetCameraInfoL(finder_, camera.index, &heard.header, &size) == QVF_OK)
            camera.name = FieldText(heard.cameraName);
        FailureContext context;
        context.camera = camera.Label();
        context.operation = "reading its details";
        context.cameraArgument = camera.argument;
        throw ExplainResult(refreshed, context);
    }
    camera.name = FieldText(camera.info.cameraName);

    if (credentials.given && QVFSetFinderCamAuth(finder_, camera.index, credentials.user.c_str(),
                                                 credentials.password.Text().c_str()) != QVF_OK)
        throw Failure(ExitStatus::Failed,
                      camera.Label() + ": the library did not take the credentials.");
    return camera;
}

Failure Session::FailureOf(const Camera& camera, const Operation& operation, int code,
                           int32_t refusalCode)
{
    if (code == QVF_ERR_FAILED && operation.carriesCredentials && !operation.failureIsSilence) {
        // The library reports refusals and wrong credentials alike; the
        // camera's verdict on the credentials tells them apart.
        Progress progress("Checking the credentials with " + camera.Label());
        int verdict = QVFFinderVerifyAuth(finder_, camera.index);
        if (verdict == QVF_ERR_AUTH || verdict == QVF_ERR_AUTH_LOCKED)
            code = verdict;
    }
    FailureContext context;
    context.camera = camera.Label();
    context.operation = operation.doing;
    context.responder = operation.responder;
    // Otherwise it answered the refresh of Resolve() moments ago.
    context.cameraAnswered = !operation.failureIsSilence;
    context.credentialsGiven = camera.credentialsGiven;
    context.refusalCode = refusalCode;
    context.cameraArgument = camera.argument;
    return ExplainResult(code, context);
}

void Session::Run(const Camera& camera, const Operation& operation,
                  const std::function<int(QVFFinderHandle)>& call)
{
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
    _QVFFinderResult result{};
    int code;
    {
        Progress progress(Capitalized(operation.doing));
        code = call(finder_, &result);
    }
    if (code != QVF_OK)
        throw FailureOf(camera, operation, code, result.failureCode);
    if (!noWait && result.waitTime > 0)
        WaitWithProgress("Waiting as " + camera.Label() + " asked",
                         std::chrono::milliseconds(result.waitTime));
    return result;
}

void Session::Print(const Report& report, OutputFormat format) const
{
    report.Print(results_, format);
}

std::string LocalTimeText(uint32_t seconds)
{
    std::time_t time = seconds;
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}
