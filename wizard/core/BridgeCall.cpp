// Checking each call a page makes on FinderObj: its method and arguments.
#include "BridgeCall.h"

#include <glib.h>

#include <cmath>

#include "CameraRecord.h"

using Kind = ArgumentKind;

// Decides whether a call from page script is acceptable and turns it into a BridgeCall.
// CheckBridgeCall finds the method's row in this table, passes each listed argument through
// IsAcceptable and stores it as a text or a size. The web process builds FinderObj from the same
// rows and applies the same IsAcceptable, so a change here alters both sides. argumentCount must
// equal the number of kinds listed, because unfilled slots read as Kind::Model, the enumerator
// with value zero.
const BridgeMethodSpec kBridgeMethods[12] = {
    {"SearchCamera_", BridgeMethod::SearchCamera, 1, {Kind::Model}},
    {"OpenBrowser_", BridgeMethod::OpenBrowser, 1, {Kind::WebURL}},
    {"SetWindowSizeWidth_Height_", BridgeMethod::SetWindowSize, 2, {Kind::ViewSize, Kind::ViewSize}},
    // No arguments; whatever the page passes is ignored.
    {"CloseWizard", BridgeMethod::CloseWizard, 0, {}},
    {"orderFrontStandardAboutPanel_", BridgeMethod::AboutPanel, 0, {}},
    {"VerifyCamera_User_Password_", BridgeMethod::VerifyCamera, 3, {Kind::Mac, Kind::User, Kind::Password}},
    {"ProbeNetwork_", BridgeMethod::ProbeNetwork, 1, {Kind::Mac}},
    {"MoveCameraByDHCP_", BridgeMethod::MoveCameraByDHCP, 1, {Kind::Mac}},
    {"MoveCamera_Address_Mask_Gateway_DNS_",
     BridgeMethod::MoveCameraToAddress,
     5,
     {Kind::Mac, Kind::Address, Kind::Address, Kind::OptionalAddress, Kind::OptionalAddress}},
    {"FindCamera_", BridgeMethod::FindCamera, 1, {Kind::Mac}},
    // Cameras of every model.
    {"SearchAnyCamera", BridgeMethod::SearchAnyCamera, 0, {}},
    {"SetFirstPassword_Password_", BridgeMethod::SetFirstPassword, 2, {Kind::Mac, Kind::NewPassword}},
};

namespace {

// Model names are 32-byte fields on the camera.
constexpr size_t kMaxModel = 64;
// Credentials fill 64-byte slots in Base64.
constexpr size_t kMaxCredential = 48;
// sizeof counts the closing NUL: 16 - 1 = 15 bytes.
constexpr size_t kMaxAddress = sizeof "255.255.255.255" - 1;
// Web view sizes in points.
constexpr double kMaxViewSize = 16384;

// Limits are in bytes, so 48 bytes hold only 16 characters of three bytes each. A NUL is refused
// because code reading the text as a C string would stop there.
bool IsText(const ScriptValue& value, size_t minBytes, size_t maxBytes)
{
    const std::string* text = std::get_if<std::string>(&value);
    return text && text->size() >= minBytes && text->size() <= maxBytes && text->find('\0') == std::string::npos;
}

std::optional<int> ViewSize(const ScriptValue& value)
{
    const double* number = std::get_if<double>(&value);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    // The fraction goes before the range test: 0.9 becomes 0 and is refused, 16384.7 becomes 16384
    // and passes. The range test in turn keeps the cast within int.
    const double whole = std::trunc(*number);
    if (whole < 1 || whole > kMaxViewSize) return std::nullopt;
    return static_cast<int>(whole);
}

// Goes by Unicode category, so it catches the plain space and tab as well as invisible characters
// such as direction overrides.
bool IsRefusedCharacter(gunichar c)
{
    switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_SPACE_SEPARATOR: return true;
    default: return false;
    }
}

}  // namespace

// Names match exactly, trailing underscore and case included. The pointer leads into the constant
// table and stays valid.
const BridgeMethodSpec* FindBridgeMethod(const std::string& scriptName)
{
    for (const BridgeMethodSpec& spec : kBridgeMethods) {
        if (scriptName == spec.scriptName) return &spec;
    }
    return nullptr;
}

bool IsWebURL(const std::string& url)
{
    // Must precede the loop, which steps by each lead byte and could run past the end of a cut
    // sequence. It also refuses an embedded NUL, so the loop sees the whole text.
    if (!g_utf8_validate_len(url.data(), url.size(), nullptr)) return false;
    for (const char* at = url.c_str(); *at; at = g_utf8_next_char(at)) {
        if (IsRefusedCharacter(g_utf8_get_char(at))) return false;
    }
    // Parses absolute addresses only, so a scheme is present whenever this succeeds.
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return false;
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    // Worked out before the unref, as scheme and host belong to `uri`.
    const bool web = (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) &&
                     host && *host;
    g_uri_unref(uri);
    return web;
}

// Each text kind passes IsText before any std::get, which would throw on a number. Address kinds
// are held to their length alone: "abc" passes here, and CheckPlan does the parsing.
bool IsAcceptable(ArgumentKind kind, const ScriptValue& value)
{
    switch (kind) {
    case Kind::Model: return IsText(value, 1, kMaxModel);
    case Kind::WebURL: return IsText(value, 1, kMaxBridgeText) && IsWebURL(std::get<std::string>(value));
    case Kind::ViewSize: return ViewSize(value).has_value();
    case Kind::Mac: return IsText(value, 12, 12) && ParseMac(std::get<std::string>(value)).has_value();
    case Kind::User: return IsText(value, 1, kMaxCredential);
    case Kind::Password: return IsText(value, 0, kMaxCredential);
    case Kind::NewPassword: return IsText(value, 1, kMaxCredential);
    case Kind::Address: return IsText(value, 1, kMaxAddress);
    case Kind::OptionalAddress: return IsText(value, 0, kMaxAddress);
    }
    // Reached only by a value outside the enumerators.
    return false;
}

std::optional<BridgeCall> CheckBridgeCall(const std::string& name, const std::vector<ScriptValue>& args)
{
    const BridgeMethodSpec* spec = FindBridgeMethod(name);
    if (!spec) return std::nullopt;

    BridgeCall call;
    call.method = spec->method;
    for (size_t i = 0; i < spec->argumentCount; ++i) {
        const ArgumentKind kind = spec->arguments[i];
        // Holds OtherValue, which no kind accepts, so an optional address must be passed as an
        // empty string and cannot be left out.
        static const ScriptValue kMissing;
        const ScriptValue& value = i < args.size() ? args[i] : kMissing;
        if (!IsAcceptable(kind, value)) {
            // A refused search still yields a call, with `texts` empty; look at `refused` before
            // reading the model.
            if (call.method != BridgeMethod::SearchCamera) return std::nullopt;
            call.refused = true;
            return call;
        }
        // Sizes are told apart by position, which works while they are a method's first two
        // arguments. The dereference holds because IsAcceptable ran the same ViewSize.
        if (kind == Kind::ViewSize)
            (i == 0 ? call.width : call.height) = *ViewSize(value);
        else
            call.texts.push_back(std::get<std::string>(value));
    }
    return call;
}
