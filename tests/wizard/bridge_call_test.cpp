// What the wizard accepts from the pages' script: the five methods, each
// with arguments of its own type and size, and nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/BridgeCall.h"

namespace {

struct CallCase {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<BridgeCall> accepted;
};

void PrintTo(const CallCase& c, std::ostream* os)
{
    *os << c.name << "(";
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (i) *os << ", ";
        if (const auto* text = std::get_if<std::string>(&c.args[i]))
            *os << ::testing::PrintToString(text->substr(0, 40));
        else if (const auto* number = std::get_if<double>(&c.args[i]))
            *os << *number;
        else
            *os << "other";
    }
    *os << ")";
}

BridgeCall Call(BridgeMethod method, std::string text = {}, int width = 0, int height = 0)
{
    BridgeCall call;
    call.method = method;
    call.text = std::move(text);
    call.width = width;
    call.height = height;
    return call;
}

class Bridge : public ::testing::TestWithParam<CallCase> {};

TEST_P(Bridge, AcceptsOnlyThePageMethodsWithTheirArguments)
{
    const std::optional<BridgeCall> call = CheckBridgeCall(GetParam().name, GetParam().args);
    ASSERT_EQ(call.has_value(), GetParam().accepted.has_value());
    if (!call) return;
    EXPECT_EQ(call->method, GetParam().accepted->method);
    EXPECT_EQ(call->text, GetParam().accepted->text);
    EXPECT_EQ(call->width, GetParam().accepted->width);
    EXPECT_EQ(call->height, GetParam().accepted->height);
}

const std::string kLongURL = "http://192.0.2.11/" + std::string(kMaxBridgeText, 'a');
const double kNaN = std::nan("");

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Bridge,
    ::testing::Values(
        CallCase{"SearchCamera_", {std::string("ABC")}, Call(BridgeMethod::SearchCamera, "ABC")},
        CallCase{"SearchCamera_", {std::string("ABC"), 1.0}, Call(BridgeMethod::SearchCamera, "ABC")},
        CallCase{"SearchCamera_", {}, std::nullopt}, CallCase{"SearchCamera_", {42.0}, std::nullopt},
        CallCase{"SearchCamera_", {std::string()}, std::nullopt},
        CallCase{"SearchCamera_", {std::string(65, 'A')}, std::nullopt},
        CallCase{"SearchCamera_", {std::string("AB\0C", 4)}, std::nullopt},
        CallCase{"OpenBrowser_",
                 {std::string("http://192.0.2.11:8080/")},
                 Call(BridgeMethod::OpenBrowser, "http://192.0.2.11:8080/")},
        CallCase{"OpenBrowser_",
                 {std::string("HTTPS://cam.example/a?b=c")},
                 Call(BridgeMethod::OpenBrowser, "HTTPS://cam.example/a?b=c")},
        CallCase{"OpenBrowser_", {std::string("file:///etc/passwd")}, std::nullopt},
        CallCase{"OpenBrowser_", {std::string("javascript:alert(1)")}, std::nullopt},
        CallCase{"OpenBrowser_", {std::string("orvane://wizard/1_Install.html")}, std::nullopt},
        CallCase{"OpenBrowser_", {std::string("http://")}, std::nullopt},
        CallCase{"OpenBrowser_", {std::string("http:///etc/passwd")}, std::nullopt},
        CallCase{"OpenBrowser_", {std::string("http://a b/")}, std::nullopt},
        CallCase{"OpenBrowser_", {std::string("http://192.0.2.11/\n")}, std::nullopt},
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
        CallCase{"SetWindowSizeWidth_Height_", {std::string("640"), std::string("480")}, std::nullopt},
        CallCase{"CloseWizard", {}, Call(BridgeMethod::CloseWizard)},
        CallCase{"CloseWizard", {std::string("now")}, Call(BridgeMethod::CloseWizard)},
        CallCase{"orderFrontStandardAboutPanel_", {OtherValue{}}, Call(BridgeMethod::AboutPanel)},
        CallCase{"DoSearchCamera_", {std::string("ABC")}, std::nullopt},
        CallCase{"FinishSearchCamera", {}, std::nullopt},
        CallCase{"awakeFromNib", {}, std::nullopt},
        CallCase{"hFinder", {}, std::nullopt},
        CallCase{"searchcamera_", {std::string("ABC")}, std::nullopt},
        CallCase{"", {}, std::nullopt}));
// clang-format on

}  // namespace
