// camfinder's own rules, where nothing is sent: text a spreadsheet would
// run, the order of names, the addresses no camera can be given, whether
// this host reaches a camera, and which commands send a camera's codes.
#include <gtest/gtest.h>

#include <cstring>

#include "CameraSelection.h"
#include "Commands.h"
#include "Csv.h"
#include "ExitStatus.h"
#include "Ipv4.h"
#include "LANDAPCommands.h"

namespace {

// Checks the round trip: CsvText puts an apostrophe before text that starts like a formula,
// ParseCsv removes the quoting, and FromSpreadsheet takes the apostrophe off again. Only the first
// character counts, so a=b stays as it is. Text that already starts with an apostrophe gets a
// second one, or reading it back would lose its own.
TEST(SpreadsheetText, FormulasStayTextAndComeBackAsTheyWere)
{
    const struct {
        std::string text;
        std::string cell;  // as a CSV file holds it
    } cases[] = {
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tTab", "'\tTab"},
        {"\rReturn", "\"'\rReturn\""},
        {"'quoted", "''quoted"},
        {"Pole 1", "Pole 1"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvText(c.text), c.cell) << c.text;
        // The quotes are the CSV reader's; the apostrophe comes off after it.
        const CsvTable table = ParseCsv("name\n" + c.cell + "\n", "test");
        // The empty text makes a blank line, which the reader skips, so there is no row to read
        // and the empty string stands in.
        const std::string read = table.rows.empty() ? "" : table.rows[0].at("name");
        EXPECT_EQ(FromSpreadsheet(read), c.text) << c.cell;
    }
}

TEST(CsvReader, ReadsQuotedCellsLineEndsAndBlankLines)
{
    using Rows = std::vector<std::vector<std::string>>;
    const struct {
        std::string text;
        Rows rows;               // under the header a,b
        std::vector<int> lines;  // the line each row starts on
    } cases[] = {
        {"a,b\n1,2\n", {{"1", "2"}}, {2}},
        {"a,b\r\n1,2\r\n3,4", {{"1", "2"}, {"3", "4"}}, {2, 3}},
        {"a,b\n\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}, {2}},
        {"a,b\n\"two\nlines\",2\n3,4\n", {{"two\nlines", "2"}, {"3", "4"}}, {2, 4}},
        {"a,b\n\n1,2\n\r\n", {{"1", "2"}}, {3}},
        {"a,b\n,\n", {{"", ""}}, {2}},
        {"a,b\n1,x\"y\n", {{"1", "x\"y"}}, {2}},
        {"a,b\n", {}, {}},
    };
    for (const auto& c : cases) {
        const CsvTable table = ParseCsv(c.text, "test");
        EXPECT_EQ(table.columns, (std::vector<std::string>{"a", "b"})) << c.text;
        Rows rows;
        for (const auto& row : table.rows)
            rows.push_back({row.at("a"), row.at("b")});
        EXPECT_EQ(rows, c.rows) << c.text;
        EXPECT_EQ(table.lines, c.lines) << c.text;
    }
}

TEST(CsvReader, AMalformedDocumentIsAUsageErrorNamingItsLine)
{
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "test: no header line"},
        {"\n\n", "test: no header line"},
        {"a,b\n1,2\n3\n", "test: line 3 has 1 cells, the header 2"},
        {"a,b\n\"x\ny\",2,3\n", "test: line 2 has 3 cells, the header 2"},
    };
    for (const auto& c : cases) {
        try {
            ParseCsv(c.text, "test");
            // Reached only when ParseCsv returns; without it, a document wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.status(), ExitStatus::Usage) << c.text;
            EXPECT_EQ(std::string(failure.what()), c.message) << c.text;
        }
    }
}

TEST(NaturalOrder, NumbersInNamesCountAsNumbers)
{
    // Compared as plain text, "Pole 10" would come before "Pole 2", since 1 is less than 2; as
    // numbers, 2 is less than 10. Letter case does not count either: "A" comes before "b" and
    // "pole 1" before "Pole 2".
    const std::vector<std::pair<std::string, std::string>> ordered = {
        {"Pole 2", "Pole 10"}, {"pole 1", "Pole 2"},  {"Cam 9b", "Cam 10a"},
        {"A", "b"},            {"Pole 02", "Pole 3"}, {"Pole", "Pole 1"},
        {"Pole 007", "Pole 7"},  // equal but for the zeros: one order all the same
    };
    for (const auto& [first, second] : ordered) {
        EXPECT_TRUE(NaturalLess(first, second)) << first << " < " << second;
        // The reverse has to be false as well. Sorting needs a strict order, and for the same
        // reason a name is not less than itself.
        EXPECT_FALSE(NaturalLess(second, first)) << second << " < " << first;
    }
    EXPECT_FALSE(NaturalLess("Pole 2", "Pole 2"));
}

// The result is taken without a check, so the text has to be a valid dotted address.
uint32_t Address(const std::string& text)
{
    return ParseIpv4(text).value();
}

TEST(AddressRules, AddressesNoCameraCanHaveAreNamed)
{
    const std::vector<HostAddress> host = {{Address("192.0.2.1"), "eth0"},
                                           {Address("192.0.2.3"), "eth0"},
                                           {Address("127.0.0.1"), "lo"}};
    const struct {
        std::string address;
        std::string mask;
        std::string why;  // empty: a camera may have it
    } cases[] = {
        {"192.0.2.10", "255.255.255.0", ""},
        {"0.0.0.0", "255.255.255.0", "0.0.0.0, which stands for no address"},
        {"0.1.2.3", "255.0.0.0", "an address of the block 0.0.0.0/8, which no device may have"},
        {"192.0.2.0", "255.255.255.0", "the network address of 192.0.2.0/24"},
        {"192.0.2.255", "255.255.255.0", "the broadcast address of 192.0.2.0/24"},
        {"192.0.2.127", "255.255.255.128", "the broadcast address of 192.0.2.0/25"},
        {"192.0.2.127", "255.255.255.0", ""},
        {"192.0.2.3", "255.255.255.0", "an address of this host (eth0)"},
        {"127.0.0.5", "255.0.0.0", "a loopback address, which never leaves a device"},
        {"224.0.0.1", "255.255.255.0", "a multicast address"},
        {"255.255.255.255", "255.255.255.0", "the broadcast address of every network"},
        {"240.0.0.1", "255.255.255.0", "a reserved address (240.0.0.0/4)"},
        // A /31 has no network or broadcast address of its own.
        {"198.51.100.0", "255.255.255.254", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WhyNoCameraCanHave(Address(c.address), Address(c.mask), host), c.why)
            << c.address << "/" << c.mask;
}

TEST(AddressRules, ReachFollowsTheAdapterTheCameraAnsweredOn)
{
    // Value-initialized, so the fields not set below are zero.
    _QVFAdapterInfo adapter{};
    std::strcpy(adapter.name, "eth0");
    std::strcpy(adapter.ipAddress, "192.0.2.1");
    std::strcpy(adapter.subnetMask, "255.255.255.0");
    const std::vector<HostAddress> host = {{Address("192.0.2.1"), "eth0"},
                                           {Address("198.51.100.1"), "eth1"}};
    const struct {
        std::string address;
        bool shared;
        Reach reach;
    } cases[] = {
        {"192.0.2.20", false, Reach::Reachable},
        {"192.0.2.20", true, Reach::SharedWithCamera},
        {"198.51.100.20", false, Reach::OtherNetwork},
        {"198.51.100.1", false, Reach::HostsOwnAddress},
        {"192.0.2.255", false, Reach::Unusable},
        {"224.1.1.1", false, Reach::Unusable},
        {"0.0.0.0", false, Reach::NoAddress},
        {"", false, Reach::NoAddress},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReachOf(c.address, &adapter, c.shared, host), c.reach) << c.address;
    // Without its adapter only the address itself tells.
    EXPECT_EQ(ReachOf("198.51.100.20", nullptr, false, host), Reach::Reachable);
    // The same word the search prints in its reach column.
    EXPECT_STREQ(ReachName(Reach::OtherNetwork), "other-network");
}

// A command the library gains among a camera's optional ones shows in
// 'camfinder commands' with the camfinder command that sends it.
TEST(SupportedCommandList, EveryOptionalCommandOfTheLibraryNamesItsSender)
{
    int optional = 0;
    for (const LANDAPCommandInfo& command : kLANDAPCommands) {
        if (!IsOptionalCommand(command.code)) {
            // A command that is not optional must give an empty string rather than a null pointer,
            // which EXPECT_STREQ would tell apart.
            EXPECT_STREQ(CommandsSending(command.code), "") << command.name;
            continue;
        }
        ++optional;
        EXPECT_STRNE(CommandsSending(command.code), "") << command.name << " has no sender";
    }
    // If no command counted as optional, the loop would pass without having checked a single
    // sender.
    EXPECT_GT(optional, 0);
    EXPECT_STREQ(CommandsSending(0xC8), "");  // a code the library does not name
}

}  // namespace
