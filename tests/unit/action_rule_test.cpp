// How an action reply becomes the camera's result and last command result.
#include <gtest/gtest.h>

#include <vector>

#include "LANDAPObj.h"

namespace {

// Feeds ProcessResponse hand-built replies and compares its return value and the result kept in
// lastResult with a table. An error code decides first: a nonzero one leaves the earlier result
// standing. With error code 0 the body length decides, so the rows vary both.
struct ActionCase {
    const char* what;
    uint16_t errorCode;
    std::vector<uint32_t> bodyWords;
    int expectedStatus;
    _CmdResult expectedResult;  // starting from (11, 12, 13)
};

const ActionCase kActionCases[] = {
    {"sixteen-byte body", 0, {7, 8, 9, 10}, 0, {0, 8, 9}},
    {"four-byte refusal", 0, {5}, 1, {5, 0, 0}},
    {"eight-byte body", 0, {5, 6}, 1, {0, 0, 0}},
    {"empty body", 0, {}, 1, {0, 0, 0}},
    {"error code 2", 2, {7, 8, 9, 10}, 2, {11, 12, 13}},
    {"other error code", 4, {7, 8, 9, 10}, 1, {11, 12, 13}},
};

// A camera object whose last result starts at known values.
class PrimedCamera : public CLANDAPObj {
public:
    // Nonzero start values tell a result left alone, still (11, 12, 13), from one overwritten with
    // zeros.
    PrimedCamera() { lastResult = {11, 12, 13}; }
};

TEST(ActionRule, ReplyDecidesStatusAndLastResult)
{
    for (const ActionCase& c : kActionCases) {
        PrimedCamera camera;
        std::unique_ptr<_LANDAPPacket> reply(new _LANDAPPacket());
        reply->header.errorCode.set(c.errorCode);
        // The length is in bytes, four to a word: {5} gives 4 and {7, 8, 9, 10} gives 16.
        reply->header.bodyLength.set(static_cast<uint16_t>(4 * c.bodyWords.size()));
        for (size_t i = 0; i < c.bodyWords.size(); ++i)
            le::store32(reply->body + 4 * i, c.bodyWords[i]);

        EXPECT_EQ(camera.ProcessResponse(reply.get()), c.expectedStatus) << c.what;
        const _CmdResult& got = camera.LastResult();
        EXPECT_EQ(got.failureCode, c.expectedResult.failureCode) << c.what;
        EXPECT_EQ(got.resultValue, c.expectedResult.resultValue) << c.what;
        EXPECT_EQ(got.waitTime, c.expectedResult.waitTime) << c.what;
    }
}

TEST(ActionRule, NullReplyIsMinusThree)
{
    // -3 lies outside the statuses 0, 1 and 2 used in the table.
    CLANDAPObj camera;
    EXPECT_EQ(camera.ProcessResponse(nullptr), -3);
}

}  // namespace
