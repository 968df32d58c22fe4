// The calls a page makes on FinderObj, checked. Everything that arrives
// from script is untrusted: the method must be one of the page methods, and
// each argument must have the type, the size and the form the method takes.
// The web process checks each argument before it crosses, and the wizard
// checks the call again when it arrives.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A script value as it crosses from the page: a text, a number, or
// anything else (undefined, objects, texts too long to carry...).
struct OtherValue {
    bool operator==(const OtherValue&) const { return true; }
};
using ScriptValue = std::variant<OtherValue, double, std::string>;

enum class BridgeMethod {
    SearchCamera,
    OpenBrowser,
    SetWindowSize,
    CloseWizard,
    AboutPanel,
    VerifyCamera,
    ProbeNetwork,
    MoveCameraByDHCP,
    MoveCameraToAddress,
    FindCamera,
    SearchAnyCamera,
    SetFirstPassword,
};

// What an argument must be.
enum class ArgumentKind {
    Model,            // a camera model name, 1 to 64 bytes
    WebURL,           // see IsWebURL
    ViewSize,         // a number from 1 to 16384 (its whole part is taken)
    Mac,              // twelve hexadecimal digits
    User,             // 1 to 48 bytes
    Password,         // 0 to 48 bytes
    NewPassword,      // 1 to 48 bytes
    Address,          // up to 15 bytes, as dotted IPv4 text has
    OptionalAddress,  // the same, or empty
};

constexpr size_t kMostArguments = 5;

struct BridgeMethodSpec {
    const char* scriptName;
    BridgeMethod method;
    size_t argumentCount;
    ArgumentKind arguments[kMostArguments];
};

// Every page method, in BridgeMethod order. A method's arguments beyond
// those listed are ignored, as script does.
extern const BridgeMethodSpec kBridgeMethods[12];

// The method a page calls by `scriptName`, if it is one.
const BridgeMethodSpec* FindBridgeMethod(const std::string& scriptName);

// Longest text any argument takes, in bytes; the web process drops longer
// ones before they cross.
constexpr size_t kMaxBridgeText = 8192;

// Whether `value` is an argument of that kind.
bool IsAcceptable(ArgumentKind kind, const ScriptValue& value);

// A camera's web page: an absolute http or https URL with a host that
// parses as one, with no control, format, separator or unassigned
// character anywhere in it. The only URLs the browser is given.
bool IsWebURL(const std::string& url);

struct BridgeCall {
    BridgeMethod method{};
    // A SearchCamera whose model is not acceptable: it still gets its
    // CompleteSearch().
    bool refused = false;
    // The text arguments in order: the model, the URL, or the camera's
    // hardware address followed by what the method takes.
    std::vector<std::string> texts;
    int width = 0, height = 0;  // SetWindowSize
};

// The call, or nothing when the name or the arguments are not acceptable.
std::optional<BridgeCall> CheckBridgeCall(const std::string& name, const std::vector<ScriptValue>& args);
