// Camera names as a script engine reads them out of the records: exactly
// the name, whatever bytes it holds.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <vector>

#include "CameraInfo.h"
#include "core/CameraRecord.h"

namespace {

// What a script engine makes of `record` after the function name: the
// arguments it passes, as UTF-8.
std::vector<std::string> ArgumentsSeenByScript(const std::string& record)
{
    JSCContext* context = jsc_context_new();
    std::vector<std::string> seen;
    // The variadic form hands over all the arguments in one array, so a record that passes too
    // many or too few shows up as a list of the wrong length. The vector `seen` is the user data
    // and has to outlive the evaluation below.
    JSCValue* function = jsc_value_new_function_variadic(
        context, "AddCameraList", G_CALLBACK(+[](GPtrArray* args, std::vector<std::string>* out) {
            for (guint i = 0; i < args->len; ++i) {
                JSCValue* arg = JSC_VALUE(g_ptr_array_index(args, i));
                // A number would convert to text just as well, so a port passed as 80 rather than
                // "80" is turned into the marker and fails the comparison. Both branches allocate
                // with GLib, which lets one g_free serve for either.
                char* text = jsc_value_is_string(arg) ? jsc_value_to_string(arg) : g_strdup("<not a string>");
                out->push_back(text);
                g_free(text);
            }
        }),
        &seen, nullptr, G_TYPE_NONE);
    jsc_context_set_value(context, "AddCameraList", function);
    JSCValue* result = jsc_context_evaluate(context, ("AddCameraList" + record).c_str(), -1);
    // A name that breaks the script's syntax leaves its exception in the context. The failure is
    // not fatal, so the objects below are still released.
    if (JSCException* exception = jsc_context_get_exception(context))
        ADD_FAILURE() << record << ": " << jsc_exception_get_message(exception);
    g_object_unref(result);
    g_object_unref(function);
    g_object_unref(context);
    return seen;
}

struct NameCase {
    const char* name;
    const char* seen;  // by the page; the name itself when null
};

// GoogleTest finds this by argument-dependent lookup. Printing the name as a std::string shows
// control and quote characters escaped in the test's output.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(c.name));
}

class Name : public ::testing::TestWithParam<NameCase> {};

TEST_P(Name, ReachesThePageUnchanged)
{
    const _QVFCamInfo info =
        Camera(GetParam().name, {{0, 0x11, 0x22, 0xAA, 0xBB, 0xCC}}, "192.0.2.11", 80, 0, 2);
    const std::string record = CameraRecord(info);
    // The script text must be printable ASCII from 0x20 to 0x7E, so line breaks, 0x7F and bytes
    // above it have to arrive as escapes.
    for (unsigned char c : record) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << record;

    const std::string expected = GetParam().seen ? GetParam().seen : GetParam().name;
    // The whole list is compared, so a name that closed its own quotes and added arguments would
    // fail too. The port bytes 80 and 0 read as "80".
    EXPECT_EQ(ArgumentsSeenByScript(record),
              (std::vector<std::string>{expected, "001122AABBCC", "192.0.2.11", "80", "1"}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Name, ::testing::Values(
    NameCase{"Cam \"front\" door", nullptr},
    NameCase{"back\\slash\\", nullptr},
    NameCase{"two\nlines\r\nand\ttab", nullptr},
    NameCase{"\x01\x1f\x7f controls", nullptr},
    NameCase{"\\\"); CloseWizard(); (\"", nullptr},
    NameCase{"'single' `tick` ${x}", nullptr},
    NameCase{"</script><b>", nullptr},
    NameCase{"玄関カメラ", nullptr},
    NameCase{"\xF0\x9F\x93\xB7 cam", nullptr},  // beyond 16 bits
    NameCase{"line\xE2\x80\xA8sep\xE2\x80\xA9", nullptr},
    NameCase{"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    NameCase{"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
    NameCase{"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    NameCase{"cut \xE3\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"}));
// clang-format on

}  // namespace
