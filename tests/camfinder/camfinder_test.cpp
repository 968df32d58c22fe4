// camfinder end to end: the real tool and library against camsim cameras on
// a virtual LAN. Each test makes its own LAN, so they run in parallel.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ScriptedPeer.h"
#include "ToolRun.h"
#include "VirtualLan.h"

using nlohmann::json;

namespace {

const std::string kMac = "00:00:5e:00:53:01";
const std::string kPassword = "s3cret-Pa55";
// The base64 form of kPassword, three bytes at a time: s3c gives czNj, ret gives cmV0, -Pa gives
// LVBh and the last two bytes, 55, give NTU= with its padding. Change it together with kPassword,
// or PasswordAppearsNowhere searches for text that could not appear and passes without testing
// anything.
const std::string kPasswordBase64 = "czBwynU3SFGbURL=";

// Built anew on each call, so a test can merge its own settings into the result without touching
// another test's camera. The error sentences in kErrors quote this name and hardware address, so a
// change here has to be carried over there.
json Door()
{
    return {{"mac", kMac},          {"name", "Door"},          {"model", "QV-100"},
            {"ip", "192.0.2.101"},  {"mask", "255.255.255.0"}, {"gateway", "192.0.2.1"},
            {"dns1", "192.0.2.53"}, {"user", "admin"},         {"password", kPassword}};
}

// The camera's credentials, as a script would hand them over.
const std::map<std::string, std::string> kCredentials = {{"CAMFINDER_PASSWORD", kPassword}};

// Base of all the tests here. A test calls StartCameras first and then runs the tool with Run or
// RunJson; the tool works in the LAN's namespace "f", the simulated cameras are number 1 on the
// same LAN, and what reached them is read back from cameraLog(1).
class Camfinder : public ::testing::Test {
protected:
    void SetUp() override { lan = std::make_unique<VirtualLan>(1); }

    void StartCameras(const std::vector<json>& cameras)
    {
        // One camsim serves all the cameras of a test, so cameraLog(1) is the log for the whole
        // list and DirectedRequests counts across it.
        lan->startCamsim(1, json{{"cameras", cameras}}.dump());
    }

    // Leaves judging the exit status to the caller, since many tests expect a failing run. The
    // input holds what goes to standard input, then the environment variables, so {"",
    // kCredentials} is an empty standard input with the password in the environment.
    ProcessResult Run(const std::vector<std::string>& args, const ToolInput& input = {}) const
    {
        return RunTool(lan->namespaceOf("f"), args, input);
    }

    // For runs that must succeed. A gtest ASSERT needs a function returning void, so a bad status
    // is recorded with EXPECT and parsing goes on, which also shows output that is not JSON.
    json RunJson(const std::vector<std::string>& args, const ToolInput& input = {}) const
    {
        ProcessResult result = Run(args, input);
        EXPECT_EQ(result.status, 0) << result.err;
        try {
            return json::parse(result.out);
        } catch (const json::exception& e) {
            ADD_FAILURE() << "not JSON: " << e.what() << "\n" << result.out;
            // Null stands for the unreadable output. ExpectContains then reports a mismatch
            // instead of an exception ending the test.
            return json();
        }
    }

    // Requests camsim received that are addressed to the camera, not discovery.
    size_t DirectedRequests(uint16_t command = 0) const
    {
        size_t count = 0;
        for (const LoggedDatagram& d : lan->cameraLog(1)) {
            // hasHeader() is asked before the other two questions, so a datagram without a header
            // is passed over before its addressee or command is looked at.
            const LandapView header = d.header();
            if (!header.hasHeader() || header.isForEveryCamera())
                continue;
            // Zero counts directed requests of every command; DirectedRequests(0xAB) counts that
            // one command alone.
            if (command == 0 || header.command() == command)
                ++count;
        }
        return count;
    }

    // The LAN's name is part of the path, which keeps tests running at the same time out of each
    // other's files. The path is remembered so that TearDown can delete the file.
    std::string WriteFile(const std::string& name, const std::string& text) const
    {
        const std::string path = "/tmp/" + lan->name() + "-" + name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // text is on disk before the tool opens the path.
        std::ofstream(path) << text;
        files.push_back(path);
        return path;
    }

    // gtest calls this after a failed ASSERT as well, so the files go away whichever way the test
    // ended.
    void TearDown() override
    {
        for (const std::string& path : files)
            std::remove(path.c_str());
    }

    std::unique_ptr<VirtualLan> lan;
    // Mutable because WriteFile is const, like the other helpers, yet has to add to the list.
    mutable std::vector<std::string> files;
};

// Every key of `expected` is in `actual` with the same value; arrays match
// element by element and in length.
void ExpectContains(const json& expected, const json& actual, const std::string& path = "")
{
    // Keys that only `actual` has are ignored at every depth, so a table row names just the fields
    // it is about. The path grows with the recursion, and a mismatch is reported as, say,
    // .cameras[0].name.
    if (expected.is_object()) {
        ASSERT_TRUE(actual.is_object()) << path << ": " << actual.dump();
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // This has to come before the lookup below: operator[] on a const json object requires
            // that the key exists. A failed ASSERT leaves only this call, so the callers further
            // up still check their remaining keys.
            ASSERT_TRUE(actual.contains(it.key()))
                << path << "." << it.key() << " missing in " << actual.dump();
            ExpectContains(it.value(), actual[it.key()], path + "." + it.key());
        }
    } else if (expected.is_array()) {
        ASSERT_TRUE(actual.is_array()) << path;
        // The equal length keeps actual[i] in range, and it also makes an unexpected extra element
        // a failure. The SupportedCommands row relies on that.
        ASSERT_EQ(expected.size(), actual.size()) << path << ": " << actual.dump();
        for (size_t i = 0; i < expected.size(); ++i)
            ExpectContains(expected[i], actual[i], path + "[" + std::to_string(i) + "]");
    } else {
        // Numbers, strings, booleans and null end here. An expected null therefore asks for a key
        // that is present and null, as with key1 in WirelessHidesTheKeys.
        EXPECT_EQ(expected, actual) << path;
    }
}

// Fills in the placeholders of a table row. The path of the keys file depends on the LAN and is
// known only once the test runs. An argument is replaced only when it is the placeholder as a
// whole, and the row itself stays unchanged because the list is taken by value.
std::vector<std::string> WithMac(std::vector<std::string> args, const std::string& keysFile = "")
{
    for (std::string& arg : args) {
        if (arg == "{mac}")
            arg = kMac;
        if (arg == "{keys}")
            arg = keysFile;
    }
    return args;
}

// ---- Each command's main path once ----

struct MainPath {
    // Becomes part of the gtest test name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    std::string name;
    json camera;  // merged over Door()
    std::vector<std::string> command;  // {mac}: the camera; {keys}: the keys file
    // When this is empty the command's own output is parsed, so the command then needs --json.
    // Otherwise it is a second run of the tool, which shows that a change really reached the
    // camera.
    std::vector<std::string> readBack;  // checked instead of the command's output
    json expected;  // what the checked --json output holds
    // Differs from env where the command itself changes the password: SetCredentials logs in with
    // the old one and reads back with the new one. The defaults here and below let most rows end
    // after `expected`.
    std::map<std::string, std::string> readBackEnv = kCredentials;
    std::string keysFile = "";
    std::map<std::string, std::string> env = kCredentials;
};

// gtest prints a parameter through this operator; without it a failure would show the struct as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const MainPath& c)
{
    return out << c.name;
}

// The same 25 stations in two shapes: as camsim is configured with them, and as the tool prints
// them. The values run from 40 to 64, so a lost, doubled or reordered station shows up in the
// comparison.
json TwentyFiveStations(bool asConfig)
{
    json list = json::array();
    for (int i = 0; i < 25; ++i) {
        const std::string ssid = "net" + std::to_string(i);
        // The configuration packs the options four bits each, lowest first: 0x4321 is option 0 =
        // 1, option 1 = 2, option 2 = 3 and option 3 = 4, the numbers expected in the other
        // branch.
        if (asConfig)
            list.push_back({{"ssid", ssid}, {"stationValue", 40 + i}, {"stationOptions", 0x4321}});
        else
            list.push_back({{"ssid", ssid},
                            {"stationValue", 40 + i},
                            {"stationOption0", 1},
                            {"stationOption1", 2},
                            {"stationOption2", 3},
                            {"stationOption3", 4}});
    }
    return list;
}

const std::vector<std::string> kUser = {"--user", "admin"};

// Lets a table row append kUser to its command. The left side has to be spelled out as
// std::vector<std::string>, because a bare braced list cannot be an operand.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const MainPath kMainPaths[] = {
    {"SearchListsTheCamerasOfTheModel",
     {},
     {"search", "--model", "qv-100", "--json"},
     {},
     {{"cameras",
       {{{"index", 0},
         {"name", "Door"},
         {"model", "QV-100"},
         {"hardwareAddress", kMac},
         {"address", "192.0.2.101"},
         {"mask", "255.255.255.0"},
         {"gateway", "192.0.2.1"},
         {"webPort", 80},
         {"dhcp", false}}}}}},
    {"InfoByIndex",
     {{"identText1", "firmware 2.1"}, {"webPort", 8080}, {"dhcp", true}},
     {"info", "0", "--json"},
     {},
     {{"name", "Door"},
      {"hardwareAddress", kMac},
      {"webPort", 8080},
      {"dhcp", true},
      {"identText1", "firmware 2.1"}}},
    {"Network",
     {{"dns2", "192.0.2.54"}},
     {"network", "{mac}", "--json"},
     {},
     {{"address", "192.0.2.101"},
      {"mask", "255.255.255.0"},
      {"gateway", "192.0.2.1"},
      {"dns1", "192.0.2.53"},
      {"dns2", "192.0.2.54"},
      {"dhcp", false}}},
    {"SetNetwork",
     {},
     std::vector<std::string>{"set-network", "{mac}", "--name", "Lobby", "--dns2", "192.0.2.54",
                              "--web-port", "8080", "--dhcp", "on"} +
         kUser,
     {"info", "{mac}", "--json"},
     {{"name", "Lobby"},
      {"dns2", "192.0.2.54"},
      {"webPort", 8080},
      {"dhcp", true},
      {"address", "192.0.2.101"}}},
    {"CheckAuth",
     {},
     std::vector<std::string>{"check-auth", "{mac}", "--json"} + kUser,
     {},
     {{"accepted", true}}},
    {"SetCredentials",
     {},
     std::vector<std::string>{"set-credentials", "{mac}", "--new-user", "operator"} + kUser,
     {"check-auth", "{mac}", "--user", "operator", "--json"},
     {{"accepted", true}},
     {{"CAMFINDER_PASSWORD", "n3w-Pa55"}},
     "",
     {{"CAMFINDER_PASSWORD", kPassword}, {"CAMFINDER_NEW_PASSWORD", "n3w-Pa55"}}},
    {"Commit",
     {{"resultValue", 7}},
     std::vector<std::string>{"commit", "{mac}", "--json"} + kUser,
     {},
     {{"action", "commit"}, {"done", true}, {"resultValue", 7}}},
    {"ResetWithoutWaiting",
     {{"waitMs", {{"0xAA", 60000}}}},
     std::vector<std::string>{"reset", "{mac}", "--no-wait", "--json"} + kUser,
     {},
     {{"action", "reset"}, {"done", true}, {"waitTime", 60000}}},
    {"FactoryResetRestoresTheSettings",
     {{"waitMs", {{"0xAB", 1500}}}},
     std::vector<std::string>{"factory-reset", "{mac}", "--yes", "--json"} + kUser,
     {},
     {{"action", "factory-reset"}, {"done", true}, {"waitTime", 1500}}},
    {"Datetime",
     {{"clock", "20240501120000"}, {"clockText2", "Europe"}, {"clockByte2", 3}},
     std::vector<std::string>{"datetime", "{mac}", "--json"} + kUser,
     {},
     {{"clockTime", 1714564800},
      {"clock", "2024-05-01T12:00:00+00:00"},
      {"clockText2", "Europe"},
      {"clockByte2", 3}}},
    {"SetDatetime",
     {{"clock", "20240501120000"}, {"clockText2", "Europe"}},
     std::vector<std::string>{"set-datetime", "{mac}", "--time", "2031-02-03 04:05:06"} + kUser,
     std::vector<std::string>{"datetime", "{mac}", "--json"} + kUser,
     {{"clock", "2031-02-03T04:05:06+00:00"}, {"clockText2", "Europe"}}},
    {"AdvancedNetwork",
     {{"advNetwork", {{"switches", 5}, {"advText1", "a1"}, {"advByte", 9}}}},
     std::vector<std::string>{"adv-network", "{mac}", "--json"} + kUser,
     {},
     {{"switch0", true},
      {"switch1", false},
      {"switch2", true},
      {"advText1", "a1"},
      {"advByte", 9}}},
    {"SetAdvancedNetworkChangesOnlyWhatIsGiven",
     {{"advNetwork", {{"switches", 5}, {"advText1", "a1"}, {"advText3", "t3"}}}},
     std::vector<std::string>{"set-adv-network", "{mac}", "--switch1", "on", "--adv-text4",
                              "hello"} +
         kUser,
     std::vector<std::string>{"adv-network", "{mac}", "--json"} + kUser,
     {{"switch0", true},
      {"switch1", true},
      {"switch2", true},
      {"advText1", "a1"},
      {"advText3", "t3"},
      {"advText4", "hello"}}},
    {"DdnsProvidersLeaveOutEmptyNames",
     {{"ddnsProviders", "dyndns;no-ip;;afraid"}},
     std::vector<std::string>{"ddns-providers", "{mac}", "--json"} + kUser,
     {},
     {{"providers",
       {{{"index", 0}, {"name", "dyndns"}},
        {{"index", 1}, {"name", "no-ip"}},
        {{"index", 3}, {"name", "afraid"}}}}}},
    {"SupportedCommands",
     {{"supported", {"0xA1", "0xA5", "0xAC", "0xC0"}}},
     std::vector<std::string>{"commands", "{mac}", "--json"} + kUser,
     {},
     {{"commands",
       {{{"code", 0xAC}, {"hex", "0xAC"}, {"usedBy", "datetime"}},
        {{"code", 0xC0}, {"hex", "0xC0"}, {"usedBy", "commit"}}}}}},
    {"WirelessHidesTheKeys",
     {{"wireless",
       {{"ssid", "Home"},
        {"settingA", 3},
        {"packedOptions", 0x07654321},
        {"key1", "k1"},
        {"passphrase", ""}}}},
     std::vector<std::string>{"wireless", "{mac}", "--json"} + kUser,
     {},
     {{"ssid", "Home"},
      {"settingA", 3},
      {"option0", 1},
      {"option6", 7},
      {"key1", nullptr},
      {"key1_set", true},
      {"passphrase", ""},
      {"passphrase_set", false}}},
    {"SetWirelessTakesKeysFromAFile",
     {{"wireless", {{"ssid", "Home"}, {"packedOptions", 0x00000021}}}},
     std::vector<std::string>{"set-wireless", "{mac}", "--option3", "7", "--keys-file", "{keys}"} +
         kUser,
     std::vector<std::string>{"wireless", "{mac}", "--show-keys", "--json"} + kUser,
     {{"ssid", "Home"},
      {"option0", 1},
      {"option1", 2},
      {"option3", 7},
      {"passphrase", "correct horse"}},
     kCredentials,
     "# the wireless network's passphrase\npassphrase=correct horse\n"},
    {"SimpleWireless",
     {{"simpleWireless", {{"ssid", "Shed"}, {"simpleB", -16}, {"simpleE", 200}}}},
     std::vector<std::string>{"simple-wireless", "{mac}", "--show-keys", "--json"} + kUser,
     {},
     {{"ssid", "Shed"}, {"simpleB", -16}, {"simpleE", 200}, {"key", ""}}},
    {"SetSimpleWireless",
     {{"simpleWireless", {{"ssid", "Shed"}, {"simpleB", -16}}}},
     std::vector<std::string>{"set-simple-wireless", "{mac}", "--simple-b", "-5", "--keys-file",
                              "{keys}"} +
         kUser,
     std::vector<std::string>{"simple-wireless", "{mac}", "--show-keys", "--json"} + kUser,
     {{"ssid", "Shed"}, {"simpleB", -5}, {"key", "0123456789"}},
     kCredentials,
     "key=0123456789\n"},
    {"WirelessCapability",
     {{"wirelessCapability", {{"capWord0", 70000}, {"capByte3", 4}, {"capWord1", 5}}}},
     std::vector<std::string>{"wireless-capability", "{mac}", "--json"} + kUser,
     {},
     {{"capWord0", 70000}, {"capByte3", 4}, {"capWord1", 5}}},
    {"SiteSurveyOverTwoDatagrams",
     {{"stations", TwentyFiveStations(true)}, {"waitMs", {{"0xB1", 1000}}}},
     std::vector<std::string>{"site-survey", "{mac}", "--json"} + kUser,
     {},
     {{"stations", TwentyFiveStations(false)}}},
    {"Association",
     {{"associatedStatus", {{"assocWord0", 1}, {"assocWord1", 2}, {"ssid", "Home"}}}},
     std::vector<std::string>{"association", "{mac}", "--json"} + kUser,
     {},
     {{"assocWord0", 1}, {"assocWord1", 2}, {"ssid", "Home"}}},
    {"NetworkStatus",
     {{"networkStatus", {{"statusWord0", 1}, {"statusAddress0", "192.0.2.1"}, {"statusWord2", 3}}}},
     std::vector<std::string>{"network-status", "{mac}", "--json"} + kUser,
     {},
     {{"statusWord0", 1},
      {"statusAddress0", "192.0.2.1"},
      {"statusAddress1", "0.0.0.0"},
      {"statusWord2", 3}}},
    {"TilvoUrl",
     {{"tilvoUrl", "https://tilvo.example/cam/1"}},
     std::vector<std::string>{"tilvo-url", "{mac}", "--json"} + kUser,
     {},
     {{"url", "https://tilvo.example/cam/1"}}},
    {"TilvoState",
     {{"tilvoEnabled", 1}, {"tilvoProcState", {5, 6, 7, 8}}},
     {"tilvo-state", "{mac}", "--json"},
     {},
     {{"enabled", true}, {"procState0", 5}, {"procState1", 6}, {"procState2", 7}}},
    {"FreeAddressPassesTheCameraThatHasTheNext",
     {{"ip", "192.0.2.2"}},
     {"free-address", "{mac}", "--json"},
     {},
     {{"address", "192.0.2.3"}, {"usedBy", nullptr}}},
    {"TilvoSwitchOff",
     {{"tilvoEnabled", 1}},
     std::vector<std::string>{"tilvo-switch", "{mac}", "off"} + kUser,
     {"tilvo-state", "{mac}", "--json"},
     {{"enabled", false}}},
};

class MainPathTest : public Camfinder, public ::testing::WithParamInterface<MainPath> { };

// Runs one row: sets up the camera, runs the command, then compares either its output or that of
// the read-back run with the expected fields.
TEST_P(MainPathTest, Works)
{
    const MainPath& c = GetParam();
    json camera = Door();
    // The check is needed because merging a patch that is not an object replaces the target: a
    // null patch would turn the whole of Door() into null.
    if (c.camera.is_object())  // {} in the table is null
        camera.merge_patch(c.camera);
    // A second camera in every row, so that a command has to pick the right one of two. With its
    // other model it also has to be missing from the result of the search for qv-100.
    json other = {
        {"mac", "00:00:5e:00:53:02"}, {"name", "Yard"}, {"model", "QV-200"}, {"ip", "192.0.2.102"}};
    StartCameras({camera, other});
    const std::string keys = c.keysFile.empty() ? "" : WriteFile("keys", c.keysFile);

    ProcessResult done = Run(WithMac(c.command, keys), {"", c.env});
    // Stops here on failure, because the output of a failed run is not worth parsing and the
    // read-back would only add a misleading second error.
    ASSERT_EQ(done.status, 0) << done.err;
    // No progress drawn off a terminal.
    EXPECT_EQ(done.err.find('\r'), std::string::npos) << done.err;
    // The read-back gets no keys file, so a {keys} placeholder there would turn into an empty
    // argument.
    const json checked = c.readBack.empty() ? json::parse(done.out)
                                            : RunJson(WithMac(c.readBack), {"", c.readBackEnv});
    ExpectContains(c.expected, checked);
}

// The row's name replaces gtest's running number, which gives names such as
// Commands/MainPathTest.Works/Network that can be used in a filter.
INSTANTIATE_TEST_SUITE_P(Commands, MainPathTest, ::testing::ValuesIn(kMainPaths),
                         [](const auto& info) { return info.param.name; });

// ---- Outputs and behaviour around the commands ----

TEST_F(Camfinder, SearchPrintsATableAndCsv)
{
    // The second camera has a comma in its name, to force quoting in the CSV, and an address
    // outside the host's network, to get a different reach. It is given no model, and the CSV row
    // below expects CamSim in that column.
    StartCameras(
        {Door(), {{"mac", "00:00:5e:00:53:02"}, {"name", "Yard, west"}, {"ip", "198.51.100.7"}}});
    ProcessResult table = Run({"search"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("Index  Name"), std::string::npos) << table.out;
    // The leading newline ties the match to the start of a row, so index 0 cannot be the tail of
    // some other number. The spaces stay flexible because the column widths follow the contents.
    EXPECT_TRUE(std::regex_search(
        table.out, std::regex("\n0 +Door +QV-100 +00:00:5e:00:53:01 +192\\.0\\.2\\.101 ")))
        << table.out;

    ProcessResult csv = Run({"search", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "index,name,model,hardwareAddress,address,mask,gateway,webPort,dhcp,adapter,reach");
    EXPECT_EQ(csv.out.find('\r'), std::string::npos) << "LF unless asked for CR LF";
    EXPECT_NE(csv.out.find(",\"Yard, west\",CamSim,00:00:5e:00:53:02,198.51.100.7,"),
              std::string::npos)
        << csv.out;
    // Each camera with the adapter it answered on, and whether this host
    // reaches it there.
    EXPECT_NE(csv.out.find(",80,false,eth0,reachable\n"), std::string::npos) << csv.out;
    // The newline at the end of the pattern makes the reach the last column, in line with the
    // header checked above.
    EXPECT_NE(csv.out.find(",80,false,eth0,other-network\n"), std::string::npos) << csv.out;
    // Arrays are compared by position, so this also fixes the order: Door first, then the camera
    // on the other network.
    ExpectContains(json::array({{{"adapter", "eth0"}, {"reach", "reachable"}},
                                {{"adapter", "eth0"}, {"reach", "other-network"}}}),
                   RunJson({"search", "--json"})["cameras"]);
}

TEST_F(Camfinder, AnnouncedWaitIsWaitedUnlessNoWait)
{
    json camera = Door();
    // One number here, where the table's rows give a wait for each command code.
    camera["waitMs"] = 2500;
    StartCameras({camera});
    ProcessResult waited = Run({"commit", kMac, "--user", "admin"}, {"", kCredentials});
    ASSERT_EQ(waited.status, 0) << waited.err;
    ProcessResult quick = Run({"commit", kMac, "--user", "admin", "--no-wait"}, {"", kCredentials});
    ASSERT_EQ(quick.status, 0) << quick.err;
    // Comparing two runs cancels out what both spend on starting and searching. The camera
    // announces 2.5 seconds; asking for a difference of 2.0 leaves half a second for timing noise.
    EXPECT_GE(waited.seconds - quick.seconds, 2.0) << waited.seconds << " vs " << quick.seconds;
}

TEST_F(Camfinder, ReaddressesAnOffSubnetCameraAndFindsItAgain)
{
    json camera = Door();
    camera.merge_patch(
        {{"ip", "203.0.113.50"}, {"gateway", "203.0.113.1"}, {"dns1", "203.0.113.53"}});
    StartCameras({camera});

    ProcessResult moved = Run({"set-network", kMac, "--ip", "192.0.2.60", "--mask", "255.255.255.0",
                               "--gateway", "192.0.2.1", "--dns1", "192.0.2.53", "--user", "admin"},
                              {"", kCredentials});
    ASSERT_EQ(moved.status, 0) << moved.err;

    // A new process that knows nothing of the change, so the new address can only come from the
    // camera's own answer.
    const json found = RunJson({"search", "--json"});
    ExpectContains({{"cameras",
                     {{{"hardwareAddress", kMac},
                       {"address", "192.0.2.60"},
                       {"mask", "255.255.255.0"},
                       {"gateway", "192.0.2.1"}}}}},
                   found);
    ExpectContains({{"dns1", "192.0.2.53"}}, RunJson({"network", kMac, "--json"}));
}

// A DHCP server that answers the first probe it hears by broadcast: the
// request's fixed part back as a BOOTREPLY, with its xid, its hardware
// address and the magic cookie.
ScriptedPeer::Script OfferToTheFirstProbe()
{
    // `offered` lives in the closure and is kept from call to call, which is why the lambda is
    // mutable. Later probes get an empty list of replies.
    return [offered = false](const PeerDatagram& probe) mutable {
        std::vector<PeerReply> replies;
        // 236 bytes of fixed BOOTP fields and 4 bytes of magic cookie make 240. A shorter datagram
        // is ignored, which also keeps the copy below within its bytes.
        if (!offered && probe.bytes.size() >= 240) {
            std::vector<uint8_t> offer(probe.bytes.begin(), probe.bytes.begin() + 240);
            // Padded to 300 bytes, the smallest BOOTP message. The zeros after the cookie count as
            // pad options, so the offer carries no server identifier.
            offer.resize(300, 0);
            // The first byte is the operation: 1 for a request, 2 for a reply. Left as copied, the
            // datagram would still be a request.
            offer[0] = 2;
            replies.push_back({offer, SocketAddress("255.255.255.255", 68), nullptr});
            offered = true;
        }
        return replies;
    };
}

TEST_F(Camfinder, DhcpProbeFindsTheServer)
{
    StartCameras({Door()});
    // The server listens on port 67 in the cameras' namespace, so the address the tool has to
    // report is the one of camera side 1. It must be in place before the probe is sent and stay
    // alive until the tool has finished.
    ScriptedPeer server(lan->namespaceOf("c1"), 67, OfferToTheFirstProbe());
    ExpectContains({{"server", VirtualLan::cameraAddress(1)}},
                   RunJson({"dhcp-probe", kMac, "--json"}));
}

// ---- Errors: the exit status and the sentence ----

struct ErrorCase {
    std::string name;
    json camera;  // merged over Door()
    std::vector<std::string> args;
    int status;
    std::string sentence;  // part of standard error
    // What may have reached the cameras by the time the tool gave up: NothingSent rules out even
    // the search, OnlyTheSearch rules out requests addressed to a camera, and Anything leaves it
    // unchecked.
    enum { Anything, NothingSent, OnlyTheSearch } sent;
    std::map<std::string, std::string> env = kCredentials;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c)
{
    return out << c.name;
}

// The statuses as these rows use them: 1 for a cancelled action, 2 for a bad command line, 3 when
// the wanted camera is not among those that answered, 4 for no answer, 5 for a refused request and
// 6 for credentials. The rows with status 2 also demand that nothing was sent, so arguments have
// to be checked before the search.
const ErrorCase kErrors[] = {
    {"AddressNotDottedIPv4",
     {},
     {"set-network", "{mac}", "--ip", "192.0.2.300"},
     2,
     "--ip: '192.0.2.300' is not a dotted IPv4 address",
     ErrorCase::NothingSent},
    {"MaskNotContiguous",
     {},
     {"set-network", "{mac}", "--mask", "255.0.255.0"},
     2,
     "is not a subnet mask",
     ErrorCase::NothingSent},
    {"PortOutOfRange",
     {},
     {"set-network", "{mac}", "--web-port", "65536"},
     2,
     "--web-port: Value 65536 not in range 1 to 65535",
     ErrorCase::NothingSent},
    {"MalformedHardwareAddress",
     {},
     {"info", "00:00:5e:00:53"},
     2,
     "'00:00:5e:00:53' names no camera",
     ErrorCase::NothingSent},
    {"PasswordOnTheCommandLine",
     {},
     {"check-auth", "{mac}", "--user", "admin", "--password", kPassword},
     2,
     "takes no password on the command line",
     ErrorCase::NothingSent},
    {"NothingToChange",
     {},
     {"set-network", "{mac}"},
     2,
     "nothing to change",
     ErrorCase::NothingSent},
    {"UnknownCommand",
     {},
     {"frobnicate"},
     2,
     "'frobnicate' is not a command",
     ErrorCase::NothingSent},
    {"UnknownHardwareAddress",
     {},
     {"info", "00:00:5e:00:53:99"},
     3,
     "No camera with the hardware address 00:00:5e:00:53:99 answered; 1 other camera(s) did.",
     ErrorCase::OnlyTheSearch},
    {"IndexPastTheEnd",
     {},
     {"info", "1"},
     3,
     "No camera has the index 1: 1 camera(s) answered, numbered 0 to 0.",
     ErrorCase::OnlyTheSearch},
    {"ModelNotAmongThoseFound",
     {},
     {"search", "--model", "QV-900"},
     3,
     "1 camera(s) answered, none of the model 'QV-900'.",
     ErrorCase::Anything},
    {"NoCameraAnswers",
     {{"faults", {{"silent", true}}}},
     {"search"},
     4,
     "No camera answered the search on eth0 (192.0.2.1).",
     ErrorCase::Anything},
    {"CameraRefuses",
     {{"commands", {{"0xC0", {{"errorCode", 1}}}}}},
     {"commit", "{mac}", "--user", "admin"},
     5,
     "camera 00:00:5e:00:53:01 (Door): committing the settings failed: the camera did not carry "
     "out the request. Check the values given and that the camera supports the command "
     "('camfinder commands 00:00:5e:00:53:01' lists what it supports).",
     ErrorCase::Anything},
    {"WrongPassword",
     {},
     {"datetime", "{mac}", "--user", "admin"},
     6,
     "camera 00:00:5e:00:53:01 (Door): reading the date and time failed: the camera did not "
     "accept the user name and password. Check the user name given with --user and the "
     "password.",
     ErrorCase::Anything,
     {{"CAMFINDER_PASSWORD", "wrong"}}},
    {"NoCredentials",
     {},
     {"reset", "{mac}"},
     6,
     "resetting the camera failed: the camera did not accept the user name and password. Give "
     "the camera's user name with --user",
     ErrorCase::Anything},
    {"CredentialCheckRefusedForGood",
     {{"commands", {{"0xA3", {{"errorCode", 4}}}}}},
     {"check-auth", "{mac}", "--user", "admin"},
     6,
     "checking the credentials failed: the camera has locked itself after too many wrong "
     "passwords and takes none now (error code 4). Nothing more was sent.",
     ErrorCase::Anything},
    {"NoDhcpServer",
     {},
     {"dhcp-probe", "{mac}"},
     4,
     "asking for a DHCP server failed: no DHCP server answered on the interface the camera was "
     "found on.",
     ErrorCase::Anything},
    {"FactoryResetNotConfirmed",
     {},
     {"factory-reset", "{mac}", "--user", "admin"},
     1,
     "returning the camera to its factory settings cancelled; nothing was sent.",
     ErrorCase::Anything},
};

class ErrorTest : public Camfinder, public ::testing::WithParamInterface<ErrorCase> { };

TEST_P(ErrorTest, ExitsWithItsStatusAndSentence)
{
    const ErrorCase& c = GetParam();
    json camera = Door();
    if (c.camera.is_object())
        camera.merge_patch(c.camera);
    // Just one camera, unlike in MainPathTest. The sentences depend on that: "1 other camera(s)
    // did", and "numbered 0 to 0" for an index of 1.
    StartCameras({camera});

    ProcessResult result = Run(WithMac(c.args), {"", c.env});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.sentence), std::string::npos) << result.err;
    // Errors belong on standard error alone, so a script reading standard output never takes a
    // message for data.
    EXPECT_EQ(result.out, "");
    if (c.sent == ErrorCase::NothingSent) {
        EXPECT_TRUE(lan->cameraLog(1).empty());
    }
    if (c.sent == ErrorCase::OnlyTheSearch) {
        EXPECT_EQ(DirectedRequests(), 0u);
    }
    // This row allows other directed requests before the question is put, so it is marked
    // Anything; what must not have gone out is the factory reset itself, command 0xAB.
    if (c.name == "FactoryResetNotConfirmed") {
        EXPECT_EQ(DirectedRequests(0xAB), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, ErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return info.param.name; });

// The one test that sits out the retries of a camera gone silent.
TEST_F(Camfinder, CameraSilentAfterTheSearchIsNoAnswer)
{
    json camera = Door();
    // Silent to directed requests only, so the search still finds the camera. The NoCameraAnswers
    // row sets `silent` directly under `faults` and silences the search too.
    camera["faults"] = {{"directed", {{"silent", true}}}};
    StartCameras({camera});
    // The inventory sits out the retries of the first request alone.
    auto inventory = std::async(std::launch::async, [&] {
        return Run({"inventory", "--json", "--user", "admin"}, {"", kCredentials});
    });
    ProcessResult result = Run({"info", kMac});
    EXPECT_EQ(result.status, 4) << result.err;
    EXPECT_NE(result.err.find("camera 00:00:5e:00:53:01 (Door): reading its details failed: the "
                              "camera answered the search but not this request. It answers "
                              "discovery but not commands"),
              std::string::npos)
        << result.err;
    const ProcessResult read = inventory.get();
    EXPECT_EQ(read.status, 4) << read.err;
    // An upper limit for the whole inventory, which would grow if each further request to the
    // silent camera also waited out its retries.
    EXPECT_LT(read.seconds, 40.0);
    // The output is still JSON although the status is 4: the camera keeps its row, and `failed`
    // gives a reason for each part that could not be read.
    const json row = json::parse(read.out)["cameras"][0];
    EXPECT_EQ(row["name"], "Door");  // as the search heard it
    EXPECT_NE(row["failed"]["details"].get<std::string>().find("answered the search but not"),
              std::string::npos);
    EXPECT_EQ(row["failed"]["wireless"],
              "not asked: the camera did not answer the request for its details");
}

// ---- The password ----

TEST_F(Camfinder, PasswordAppearsNowhere)
{
    StartCameras({Door()});
    const std::string file = WriteFile("password", kPassword + "\n");
    // The ways a password can come in: the environment, a file, standard input, a wrong one, and
    // the command line, where it is refused. That refusal must not quote the argument. The exit
    // statuses are left to other tests.
    const std::vector<std::pair<std::vector<std::string>, ToolInput>> runs = {
        {{"check-auth", kMac, "--user", "admin", "--verbose"}, {"", kCredentials}},
        {{"datetime", kMac, "--user", "admin", "--password-file", file, "--verbose"}, {}},
        {{"commit", kMac, "--user", "admin", "--password-file", "-", "--verbose"},
         {kPassword + "\n", {}}},
        {{"datetime", kMac, "--user", "admin", "--verbose"},
         {"", {{"CAMFINDER_PASSWORD", "wrong"}}}},
        {{"check-auth", kMac, "--user", "admin", "--password", kPassword}, {}},
    };
    for (const auto& [args, input] : runs) {
        ProcessResult result = Run(args, input);
        const std::string shown = result.out + result.err;
        EXPECT_EQ(shown.find(kPassword), std::string::npos) << shown;
        // The encoded form gives the password away just as well, so it is searched for too.
        EXPECT_EQ(shown.find(kPasswordBase64), std::string::npos) << shown;
    }
}

TEST_F(Camfinder, PromptDoesNotEchoAndProgressShowsOnATerminal)
{
    StartCameras({Door()});
    // No password in the environment or a file, so the tool has to ask; the answer is typed once
    // "Password: " appears.
    ProcessResult result =
        RunToolOnTerminal(lan->namespaceOf("f"), {"check-auth", kMac, "--user", "admin"}, {},
                          {{"Password: ", kPassword}});
    EXPECT_EQ(result.status, 0) << result.out;
    // A terminal that echoed would put the typed password into the captured output, so its absence
    // shows that echo was off.
    EXPECT_EQ(result.out.find(kPassword), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Searching for cameras"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("the camera accepts the credentials"), std::string::npos)
        << result.out;
}

}  // namespace
