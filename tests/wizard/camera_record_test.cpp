// The record of one camera as the page receives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CameraInfo.h"
#include "core/CameraRecord.h"

namespace {

struct RecordCase {
    _QVFCamInfo info;
    const char* record;
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.record;
}

class Record : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Record, HoldsTheFiveValuesAsStrings)
{
    EXPECT_EQ(CameraRecord(GetParam().info), GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Record,
    ::testing::Values(
        RecordCase{Camera("Cam 1", {{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}}, "192.168.1.20", 80, 0, 0x02),
                   R"(("Cam 1","001122AABBCC","192.168.1.20","80","1"))"},
        RecordCase{Camera("c", {{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}}, "192.0.2.11", 0x90, 0x1F, 0x06),
                   R"(("c","0A1B2C3D4E5F","192.0.2.11","8080","1"))"},
        RecordCase{Camera("c", {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}}, "203.0.113.255", 0xFF, 0xFF, 0x05),
                   R"(("c","FFFFFFFFFFFF","203.0.113.255","65535","0"))"},
        RecordCase{Camera("0123456789012345678901234567890123456789012345678901234567890123",
                          {{1, 2, 3, 4, 5, 6}}, "198.51.100.1", 0, 0, 0xFD),
                   R"(("0123456789012345678901234567890123456789012345678901234567890123",)"
                   R"("010203040506","198.51.100.1","0","0"))"}));

struct ModelCase {
    const char* field;
    const char* requested;
    bool same;
};

void PrintTo(const ModelCase& c, std::ostream* os)
{
    *os << c.field << " / " << c.requested;
}

class Model : public ::testing::TestWithParam<ModelCase> {};

TEST_P(Model, ComparedWholeWithoutRegardToCase)
{
    _QVFCamInfo info = {};
    CopyText(info.modelName, GetParam().field);
    EXPECT_EQ(IsModel(info, GetParam().requested), GetParam().same);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Model, ::testing::Values(
    ModelCase{"abc", "ABC", true},
    ModelCase{"XyZ-100w", "xYz-100W", true},
    ModelCase{"XYZ", "ABC", false},
    ModelCase{"ABC-100", "ABC", false},
    ModelCase{"ABC", "ABC-100", false},
    // a field full to its last byte has no NUL
    ModelCase{"MODEL-NAME-THAT-FILLS-32-BYTES-X", "model-name-that-fills-32-bytes-x", true}));
// clang-format on

}  // namespace
