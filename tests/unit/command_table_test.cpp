// The command table: one entry per code, warnings only where credentials
// travel, and the range of codes a camera's supported list may keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "LANDAPCommands.h"

namespace {

// Checks the rules kLANDAPCommands must keep when an entry is added or edited: codes rise
// strictly, so none occurs twice, and lookup finds each entry. It then checks the range of
// optional codes derived from the table, first on the real table and then on a widened copy.
TEST(CommandTable, EachCodeHasOneEntryInOrder)
{
    for (size_t i = 1; i < std::size(kLANDAPCommands); ++i)
        EXPECT_LT(kLANDAPCommands[i - 1].code, kLANDAPCommands[i].code) << kLANDAPCommands[i].name;
    // Addresses are compared, so the lookup must return the table's own entry and not an equal
    // copy.
    for (const LANDAPCommandInfo& command : kLANDAPCommands)
        EXPECT_EQ(&LANDAPCommandOf(command.code), &command) << command.name;
}

TEST(CommandTable, OnlyACommandThatCarriesCredentialsWarnsOfTheirAbsence)
{
    for (const LANDAPCommandInfo& command : kLANDAPCommands) {
        // The rule runs one way: a command may carry credentials and have no warning.
        if (command.warning != CredentialWarning::None) {
            EXPECT_TRUE(command.carriesCredentials) << command.name;
        }
    }
}

TEST(CommandTable, SupportedListKeepsTheOptionalCommandsOfTheCamerasOwnPort)
{
    struct Case {
        uint16_t code;
        bool kept;
    };
    // The cases sit on both edges: 0xA5 is out and 0xA6 in, 0xC9 is in and 0xCA out.
    const Case cases[] = {
        {0xA1, false}, {0xA5, false},                // every camera has these
        {0xA6, true},  {0xB7, true},  {0xC9, true},  // an unnamed code between is kept
        {0xCA, false}, {0xD1, false}, {0x105, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOptionalCommand(c.code), c.kept) << std::hex << c.code;
}

TEST(CommandTable, ACommandAddedToTheCamerasPortWidensTheRange)
{
    // Room for exactly the two entries added below.
    LANDAPCommandInfo widened[std::size(kLANDAPCommands) + 2];
    std::copy(std::begin(kLANDAPCommands), std::end(kLANDAPCommands), widened);
    widened[std::size(kLANDAPCommands)] = {0xCB, "Newer", LANDAP_PORT, 1800, true,
                                           CredentialWarning::WhenBothMissing, ReplyRule::Get};
    widened[std::size(kLANDAPCommands) + 1] = {0x10A, "NewerService", LANDAP_SERVICE_PORT, 2000,
                                               true, CredentialWarning::None, ReplyRule::Get};
    // 0xCB on the camera's port moves the end up from 0xC9, and 0xCA then falls inside. 0x10A
    // belongs to the service port and moves nothing.
    const CommandRange range = OptionalCommands(widened);
    EXPECT_EQ(range.first, 0xA6);
    EXPECT_EQ(range.last, 0xCB);
    EXPECT_TRUE(range.Holds(0xCA));
    EXPECT_FALSE(range.Holds(0x10A));
}

}  // namespace
