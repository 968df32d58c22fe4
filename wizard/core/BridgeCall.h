// The calls a page makes on FinderObj, checked. Everything that arrives
// from script is untrusted: the method must be one of the five, and each
// argument must have the type and size the method takes.
#pragma once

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

enum class BridgeMethod { SearchCamera, OpenBrowser, SetWindowSize, CloseWizard, AboutPanel };

struct BridgeCall {
    BridgeMethod method{};
    std::string text;           // the model for SearchCamera, the URL for OpenBrowser
    int width = 0, height = 0;  // SetWindowSize
};

// The script names of the five methods, in BridgeMethod order.
extern const char* const kBridgeMethodNames[5];

// Longest text any method takes, in bytes; the web process drops longer
// ones before they cross.
constexpr size_t kMaxBridgeText = 8192;

// A camera's web page: an absolute http or https URL with a host, and no
// blanks or control characters anywhere. The only URLs the browser is given.
bool IsWebURL(const std::string& url);

// The call, or nothing when the name or the arguments are not acceptable.
// Arguments beyond those a method takes are ignored, as script does.
std::optional<BridgeCall> CheckBridgeCall(const std::string& name, const std::vector<ScriptValue>& args);
