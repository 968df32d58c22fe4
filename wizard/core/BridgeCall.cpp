#include "BridgeCall.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <iterator>

const char* const kBridgeMethodNames[5] = {
    "SearchCamera_",
    "OpenBrowser_",
    "SetWindowSizeWidth_Height_",
    "CloseWizard",
    "orderFrontStandardAboutPanel_",
};

namespace {

// Model names are 32-byte fields on the camera.
constexpr size_t kMaxModel = 64;
// Web view sizes in points.
constexpr double kMaxViewSize = 16384;

const std::string* Text(const std::vector<ScriptValue>& args, size_t i, size_t maxBytes)
{
    if (i >= args.size()) return nullptr;
    const std::string* text = std::get_if<std::string>(&args[i]);
    if (!text || text->empty() || text->size() > maxBytes) return nullptr;
    if (text->find('\0') != std::string::npos) return nullptr;
    return text;
}

std::optional<int> ViewSize(const std::vector<ScriptValue>& args, size_t i)
{
    if (i >= args.size()) return std::nullopt;
    const double* number = std::get_if<double>(&args[i]);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    const double whole = std::trunc(*number);
    if (whole < 1 || whole > kMaxViewSize) return std::nullopt;
    return static_cast<int>(whole);
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return text.size() >= std::strlen(prefix) && strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

}  // namespace

bool IsWebURL(const std::string& url)
{
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else
        return false;
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == ':') return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::optional<BridgeCall> CheckBridgeCall(const std::string& name, const std::vector<ScriptValue>& args)
{
    size_t m = 0;
    while (m < std::size(kBridgeMethodNames) && name != kBridgeMethodNames[m]) ++m;
    if (m == std::size(kBridgeMethodNames)) return std::nullopt;

    BridgeCall call;
    call.method = static_cast<BridgeMethod>(m);
    switch (call.method) {
    case BridgeMethod::SearchCamera: {
        const std::string* model = Text(args, 0, kMaxModel);
        if (!model) return std::nullopt;
        call.text = *model;
        break;
    }
    case BridgeMethod::OpenBrowser: {
        const std::string* url = Text(args, 0, kMaxBridgeText);
        if (!url || !IsWebURL(*url)) return std::nullopt;
        call.text = *url;
        break;
    }
    case BridgeMethod::SetWindowSize: {
        const std::optional<int> width = ViewSize(args, 0), height = ViewSize(args, 1);
        if (!width || !height) return std::nullopt;
        call.width = *width;
        call.height = *height;
        break;
    }
    case BridgeMethod::CloseWizard:
    case BridgeMethod::AboutPanel: break;  // no arguments; whatever the page passes is ignored
    }
    return call;
}
