// What the wizard accepts from the pages' script: the page methods, each
// with arguments of its own type, size and form, and nothing else; and
// what the web process lets cross for each argument.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/BridgeCall.h"

namespace {

// Runs script calls, each a method name with its arguments, through CheckBridgeCall and compares
// the outcome with the expected one. There are three outcomes: nothing, when the call is dropped
// whole; a BridgeCall with the texts or sizes to act on; and, for SearchCamera_ alone in this
// table, a BridgeCall marked refused. Text(), Call() and RefusedSearch() build the rows, and the
// test body compares the results field by field. Names must match exactly, letter case included,
// so searchcamera_ gets nothing.
struct CallCase {
    const char* name;
    // Types count as well as sizes: a password given as the number 1234.0 is not turned into text
    // but drops the call. A user or password of 48 characters passes, one of 49 does not.
    std::vector<ScriptValue> args;
    std::optional<BridgeCall> accepted;
};

void PrintTo(const CallCase& c, std::ostream* os)
{
    *os << c.name << "(";
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (i) *os << ", ";
        // The cut at 40 bytes keeps kLongURL from flooding the output. PrintToString adds quotes
        // and escapes unprintable bytes, so the NUL in one of the models can be seen.
        if (const auto* text = std::get_if<std::string>(&c.args[i]))
            *os << ::testing::PrintToString(text->substr(0, 40));
        else if (const auto* number = std::get_if<double>(&c.args[i]))
            *os << *number;
        else
            *os << "other";
    }
    *os << ")";
}

// Builds an expected call. What a row leaves out stays empty or 0, and the test compares that too:
// CloseWizard given a spare text must come out with no texts.
BridgeCall Call(BridgeMethod method, std::vector<std::string> texts = {}, int width = 0, int height = 0)
{
    // The refused flag is not set here and keeps BridgeCall's own default; RefusedSearch() sets it
    // afterwards.
    BridgeCall call;
    call.method = method;
    call.texts = std::move(texts);
    call.width = width;
    call.height = height;
    return call;
}

// A SearchCamera whose model cannot be taken; it still gets CompleteSearch().
BridgeCall RefusedSearch()
{
    // Has no texts, because a model that cannot be taken, such as one of 65 letters, must not come
    // through in the call.
    BridgeCall call = Call(BridgeMethod::SearchCamera);
    call.refused = true;
    return call;
}

// Wraps a string argument. Taking a std::string lets a row pass bytes after a NUL: the model with
// a NUL inside is given with its length, 4, and as a plain C string would arrive as just AB.
ScriptValue Text(const std::string& text)
{
    return text;
}

class Bridge : public ::testing::TestWithParam<CallCase> {};

// Spare arguments are ignored, so SearchCamera_ with ABC and 1.0 gives just ABC. Missing ones are
// not made up for: MoveCamera_Address_Mask_Gateway_DNS_ with four texts gives nothing.
TEST_P(Bridge, AcceptsOnlyThePageMethodsWithTheirArguments)
{
    // For OpenBrowser_ the scheme must be http or https, in either letter case, and a host must
    // follow; a port alone will not do. The URL crosses as written, with capitals and accented
    // letters kept. Nothing is repaired: a bad escape such as %zz drops the call.
    const std::optional<BridgeCall> call = CheckBridgeCall(GetParam().name, GetParam().args);
    // Ends the test on a mismatch, as the lines below dereference both sides. An empty password
    // shows how methods differ: VerifyCamera_User_Password_ takes it, SetFirstPassword_Password_
    // gives nothing.
    ASSERT_EQ(call.has_value(), GetParam().accepted.has_value());
    if (!call) return;
    EXPECT_EQ(call->method, GetParam().accepted->method);
    // Tells a refused search from a usable one, since both have the method SearchCamera and both
    // hold a value.
    EXPECT_EQ(call->refused, GetParam().accepted->refused);
    EXPECT_EQ(call->texts, GetParam().accepted->texts);
    // Fractions are cut off, not rounded: 640.9 by 480.2 gives 640 by 480. Calls with a size of 0,
    // -1 or 16385 give nothing and do not get this far.
    EXPECT_EQ(call->width, GetParam().accepted->width);
    EXPECT_EQ(call->height, GetParam().accepted->height);
}

// Longer than kMaxBridgeText by the 18 characters before the run of letters. Its form is otherwise
// that of an accepted URL, so only the length can be the ground for dropping it.
const std::string kLongURL = "http://192.0.2.11/" + std::string(kMaxBridgeText, 'a');
// Both less-than and greater-than are false for NaN, so a check that merely looks for sizes out of
// range would let it through, and converting it to int is undefined behaviour.
const double kNaN = std::nan("");

// Twelve hexadecimal digits without separators. One digit more, colons between the pairs, or a G
// in the last place each make the call give nothing; small letters are accepted.
const std::string kMac = "00005E005304";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Bridge,
    ::testing::Values(
        CallCase{"SearchCamera_", {Text("ABC")}, Call(BridgeMethod::SearchCamera, {"ABC"})},
        CallCase{"SearchCamera_", {Text("ABC"), 1.0}, Call(BridgeMethod::SearchCamera, {"ABC"})},
        CallCase{"SearchCamera_", {}, RefusedSearch()}, CallCase{"SearchCamera_", {42.0}, RefusedSearch()},
        CallCase{"SearchCamera_", {Text("")}, RefusedSearch()},
        CallCase{"SearchCamera_", {std::string(65, 'A')}, RefusedSearch()},
        CallCase{"SearchCamera_", {Text(std::string("AB\0C", 4))}, RefusedSearch()},
        CallCase{"SearchCamera_", {OtherValue{}}, RefusedSearch()},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11:8080/")},
                 Call(BridgeMethod::OpenBrowser, {"http://192.0.2.11:8080/"})},
        CallCase{"OpenBrowser_", {Text("HTTPS://cam.example/a?b=c")},
                 Call(BridgeMethod::OpenBrowser, {"HTTPS://cam.example/a?b=c"})},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/caméra")},
                 Call(BridgeMethod::OpenBrowser, {"http://192.0.2.11/caméra"})},
        CallCase{"OpenBrowser_", {Text("file:///etc/passwd")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("javascript:alert(1)")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("orvane://wizard/1_Install.html")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http:///etc/passwd")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://:80/")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://a b/")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/\n")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/%zz")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/\xff")}, std::nullopt},
        // Characters beyond ASCII that are no letters: next line (U+0085),
        // right-to-left override, zero width space, byte order mark, line
        // and paragraph separators, no-break space, soft hyphen, a private
        // and an unassigned code point.
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/\u0085x")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/\u202Egpj.exe")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11\u200B/")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/\uFEFF")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/\u2028")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/\u2029")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/\u00A0")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/a\u00ADb")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/\uE000")}, std::nullopt},
        CallCase{"OpenBrowser_", {Text("http://192.0.2.11/\u0378")}, std::nullopt},
        CallCase{"OpenBrowser_", {kLongURL}, std::nullopt},
        CallCase{"OpenBrowser_", {OtherValue{}}, std::nullopt},
        CallCase{"SetWindowSizeWidth_Height_", {640.0, 480.0}, Call(BridgeMethod::SetWindowSize, {}, 640, 480)},
        CallCase{"SetWindowSizeWidth_Height_", {640.9, 480.2}, Call(BridgeMethod::SetWindowSize, {}, 640, 480)},
        CallCase{"SetWindowSizeWidth_Height_", {640.0}, std::nullopt},
        CallCase{"SetWindowSizeWidth_Height_", {0.0, 480.0}, std::nullopt},
        CallCase{"SetWindowSizeWidth_Height_", {640.0, -1.0}, std::nullopt},
        CallCase{"SetWindowSizeWidth_Height_", {16385.0, 480.0}, std::nullopt},
        CallCase{"SetWindowSizeWidth_Height_", {kNaN, 480.0}, std::nullopt},
        CallCase{"SetWindowSizeWidth_Height_", {HUGE_VAL, 480.0}, std::nullopt},
        CallCase{"SetWindowSizeWidth_Height_", {Text("640"), Text("480")}, std::nullopt},
        CallCase{"CloseWizard", {}, Call(BridgeMethod::CloseWizard)},
        CallCase{"CloseWizard", {Text("now")}, Call(BridgeMethod::CloseWizard)},
        CallCase{"orderFrontStandardAboutPanel_", {OtherValue{}}, Call(BridgeMethod::AboutPanel)},
        CallCase{"VerifyCamera_User_Password_", {Text(kMac), Text("admin"), Text("")},
                 Call(BridgeMethod::VerifyCamera, {kMac, "admin", ""})},
        CallCase{"VerifyCamera_User_Password_",
                 {Text("00005e005304"), Text(std::string(48, 'u')), Text(std::string(48, 'p'))},
                 Call(BridgeMethod::VerifyCamera, {"00005e005304", std::string(48, 'u'), std::string(48, 'p')})},
        CallCase{"VerifyCamera_User_Password_", {Text(kMac), Text(""), Text("pw")}, std::nullopt},
        CallCase{"VerifyCamera_User_Password_", {Text(kMac), Text(std::string(49, 'u')), Text("pw")}, std::nullopt},
        CallCase{"VerifyCamera_User_Password_", {Text(kMac), Text("admin"), Text(std::string(49, 'p'))},
                 std::nullopt},
        CallCase{"VerifyCamera_User_Password_", {Text(kMac), Text("admin")}, std::nullopt},
        CallCase{"VerifyCamera_User_Password_", {Text(kMac), Text("admin"), 1234.0}, std::nullopt},
        CallCase{"VerifyCamera_User_Password_", {Text("00:00:5E:00:53:04"), Text("admin"), Text("pw")},
                 std::nullopt},
        CallCase{"VerifyCamera_User_Password_", {Text("00005E00530G"), Text("admin"), Text("pw")}, std::nullopt},
        CallCase{"ProbeNetwork_", {Text(kMac)}, Call(BridgeMethod::ProbeNetwork, {kMac})},
        CallCase{"ProbeNetwork_", {Text(kMac + "0")}, std::nullopt},
        CallCase{"MoveCameraByDHCP_", {Text(kMac)}, Call(BridgeMethod::MoveCameraByDHCP, {kMac})},
        CallCase{"MoveCameraByDHCP_", {}, std::nullopt},
        CallCase{"MoveCamera_Address_Mask_Gateway_DNS_",
                 {Text(kMac), Text("192.0.2.20"), Text("255.255.255.0"), Text("192.0.2.1"), Text("192.0.2.53")},
                 Call(BridgeMethod::MoveCameraToAddress,
                      {kMac, "192.0.2.20", "255.255.255.0", "192.0.2.1", "192.0.2.53"})},
        CallCase{"MoveCamera_Address_Mask_Gateway_DNS_",
                 {Text(kMac), Text("192.0.2.20"), Text("255.255.255.0"), Text(""), Text("")},
                 Call(BridgeMethod::MoveCameraToAddress, {kMac, "192.0.2.20", "255.255.255.0", "", ""})},
        CallCase{"MoveCamera_Address_Mask_Gateway_DNS_",
                 {Text(kMac), Text(""), Text("255.255.255.0"), Text(""), Text("")}, std::nullopt},
        // Addresses cross as texts; their form is the plan's to check.
        CallCase{"MoveCamera_Address_Mask_Gateway_DNS_",
                 {Text(kMac), Text("192.0.2.20"), Text("255.255.255.0"), Text("192.000.002.001"), Text("")},
                 Call(BridgeMethod::MoveCameraToAddress,
                      {kMac, "192.0.2.20", "255.255.255.0", "192.000.002.001", ""})},
        CallCase{"MoveCamera_Address_Mask_Gateway_DNS_",
                 {Text(kMac), Text("192.0.2.20"), Text("255.255.255.0"), Text("192.0.2.1"),
                  Text("192.0.2.530000000000")},
                 std::nullopt},
        CallCase{"MoveCamera_Address_Mask_Gateway_DNS_",
                 {Text(kMac), Text("192.0.2.20"), Text("255.255.255.0"), Text("")}, std::nullopt},
        CallCase{"FindCamera_", {Text(kMac)}, Call(BridgeMethod::FindCamera, {kMac})},
        CallCase{"FindCamera_", {OtherValue{}}, std::nullopt},
        CallCase{"SearchAnyCamera", {}, Call(BridgeMethod::SearchAnyCamera)},
        CallCase{"SearchAnyCamera", {Text("QV-100")}, Call(BridgeMethod::SearchAnyCamera)},
        CallCase{"SetFirstPassword_Password_", {Text(kMac), Text(std::string(48, 'p'))},
                 Call(BridgeMethod::SetFirstPassword, {kMac, std::string(48, 'p')})},
        // Never the factory's empty one, never more than a request carries.
        CallCase{"SetFirstPassword_Password_", {Text(kMac), Text("")}, std::nullopt},
        CallCase{"SetFirstPassword_Password_", {Text(kMac), Text(std::string(49, 'p'))}, std::nullopt},
        CallCase{"SetFirstPassword_Password_", {Text(kMac)}, std::nullopt},
        CallCase{"SetFirstPassword_Password_", {Text("00:00:5E:00:53:04"), Text("pw")}, std::nullopt},
        CallCase{"DoSearchCamera_", {Text("ABC")}, std::nullopt},
        CallCase{"FinishSearchCamera", {}, std::nullopt},
        CallCase{"awakeFromNib", {}, std::nullopt},
        CallCase{"hFinder", {}, std::nullopt},
        CallCase{"searchcamera_", {Text("ABC")}, std::nullopt},
        CallCase{"", {}, std::nullopt}));
// clang-format on

}  // namespace
