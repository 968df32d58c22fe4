// camfinder as a field tool, end to end on virtual LANs: a silent camera in
// a search, hostile names, credential attempts, address checks, batch changes
// and watch. Each test checks several things on one LAN and camsim start.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "ToolLan.h"

using nlohmann::json;

namespace {

using FieldTool = ToolLan;

// ---- The search ----

TEST_F(FieldTool, SearchListsFromTheDiscoveryAndSortsAndFilters)
{
    MakeLan();
    json silent = Camera("00:00:5e:00:53:01", "Quiet", "192.0.2.250", "QV-200");
    // This camera answers the broadcast discovery but stays silent to requests sent to its own
    // hardware address, so a search that asked each camera again would have to wait for it in
    // vain.
    silent["faults"] = {{"directed", {{"silent", true}}}};
    Start({{"cameras", {silent, Camera("00:00:5e:00:53:02", "Alpha", "192.0.2.9", "QV-100")}},
           {"generate",
            {{"count", 23},
             {"macBase", "02:00:00:00:00:01"},
             {"ipBase", "192.0.2.30"},
             {"namePrefix", "Cam "},
             {"model", "QV-200"}}}});

    // The five searches change nothing on the cameras, so they can run at the same time; each
    // result is collected further down.
    auto all = Launch({"search", "--json"});
    auto byAddress = Launch({"search", "--json", "--sort", "address", "--model", "qv"});
    auto byName = Launch({"search", "--json", "--sort", "name", "--model", "QV-1*"});
    auto glob = Launch({"search", "--json", "--model", "*-2?0"});
    auto none = Launch({"search", "--json", "--model", "XYZ"});

    const ProcessResult listed = all.get();
    ASSERT_EQ(listed.status, 0) << listed.err;
    // The discovery alone: no camera is asked again, so the silent one costs nothing.
    EXPECT_LT(listed.seconds, 5.0);
    EXPECT_EQ(Parse(listed)["cameras"].size(), 25u);
    EXPECT_EQ(listed.err.find("did not answer"), std::string::npos) << listed.err;

    // The lower-case filter qv still matches all 25 models. By value the order is 9, then 30 to
    // 52, then 250 at index 24; compared as text, 250 would come first and 9 last.
    const json sorted = Parse(byAddress.get())["cameras"];
    ASSERT_EQ(sorted.size(), 25u);
    EXPECT_EQ(sorted[0]["address"], "192.0.2.9");  // by value, not as text
    EXPECT_EQ(sorted[1]["address"], "192.0.2.30");
    EXPECT_EQ(sorted[24]["address"], "192.0.2.250");

    EXPECT_EQ(Column(Parse(byName.get())["cameras"], "name"), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(Parse(glob.get())["cameras"].size(), 24u);

    // An empty list for scripts, with the exit status.
    const ProcessResult empty = none.get();
    // Status 3 means that cameras answered but none matched the filter. When no camera answers at
    // all the tool ends with 4, as the watch test checks.
    EXPECT_EQ(empty.status, 3);
    EXPECT_EQ(Parse(empty), json({{"cameras", json::array()}}));

    // A request carries its target hardware address in bytes 6 to 11, and the broadcast one begins
    // with 0xFF, so another value in byte 6 means a request to one camera. The count comes after
    // all five searches are collected, or a late request could be missed.
    size_t directed = 0;
    for (const LoggedDatagram& d : lan->cameraLog(1))
        directed += d.bytes.size() >= 12 && d.bytes[6] != 0xFF;
    EXPECT_EQ(directed, 0u) << "search sent directed requests";
}

// ---- What reaches the terminal, and the command line ----

TEST_F(FieldTool, HostileNameIsEscapedAndCommandLinesAreForgiving)
{
    MakeLan();
    json hostile = Camera("00:00:5e:00:53:01", "", "192.0.2.101");
    // The simulator refuses a camera that has both name and nameHex, so the name set by the helper
    // has to go.
    hostile.erase("name");
    hostile["nameHex"] = "1b5b33316d5245440909" "0a4e4c";  // ESC[31mRED<TAB><TAB><LF>NL
    hostile["ddnsProviders"] = "dyndns;no,ip";
    hostile["supported"] = {"0xA1", "0xA5", "0xAC"};
    hostile["stations"] = json::array({{{"ssid", "net, one"}, {"stationValue", 40}}});
    Start({{"cameras", {hostile}}});

    auto info = Launch({"info", "00005E005301"});
    auto table = Launch({"search"});
    auto asJson = Launch({"info", "--json", "00-00-5E-00-53-01"});
    auto providers =
        Launch({"ddns-providers", "0", "--csv", "--user", "admin"}, {"", kCredentials});
    auto codes =
        Launch({"commands", "0", "--csv", "--crlf", "--user", "admin"}, {"", kCredentials});
    // Options before the camera, and the tool's own after the command.
    auto survey = Launch(
        {"site-survey", "--verbose", "--csv", "--no-start", "--user", "admin", "0"},
        {"", kCredentials});
    auto emptyPassword =
        Launch({"set-credentials", "0", "--user", "admin"},
              {"", {{"CAMFINDER_PASSWORD", kPassword}, {"CAMFINDER_NEW_PASSWORD", ""}}});
    // Each write to /dev/full fails as on a full disk. The redirection takes the tool's standard
    // output away, so what is left in the result is the error message that the test looks for.
    auto full = std::async(std::launch::async, [&] {
        return lan->exec("f", std::string(CAMFINDER_BINARY) + " search --json > /dev/full");
    });

    const std::string escaped = "\\x1b[31mRED\\t\\t\\nNL";
    // Output meant for people must show the name in its escaped form only: a raw ESC[31m would
    // recolour the terminal, and raw tabs or line feeds would upset the table.
    for (ProcessResult human : {info.get(), table.get()}) {
        EXPECT_EQ(human.status, 0) << human.err;
        EXPECT_EQ(human.out.find('\x1b'), std::string::npos) << human.out;
        EXPECT_EQ(human.out.find('\t'), std::string::npos) << human.out;
        EXPECT_NE(human.out.find(escaped), std::string::npos) << human.out;
    }
    EXPECT_EQ(Parse(asJson.get())["name"], "\x1b[31mRED\t\t\nNL");

    const ProcessResult providerCsv = providers.get();
    EXPECT_EQ(providerCsv.out, "index,name\n0,dyndns\n1,\"no,ip\"\n")
        << providerCsv.err;
    const ProcessResult codeCsv = codes.get();
    // Only the heading is compared, up to and including its line feed, to see the line ending that
    // --crlf asks for. With no line feed at all, npos + 1 wraps to 0 and the empty string fails
    // the check.
    EXPECT_EQ(codeCsv.out.substr(0, codeCsv.out.find('\n') + 1), "code,hex,usedBy\r\n")
        << codeCsv.err;
    const ProcessResult surveyCsv = survey.get();
    EXPECT_EQ(surveyCsv.status, 0) << surveyCsv.err;
    EXPECT_NE(surveyCsv.out.find("\"net, one\",40,"), std::string::npos) << surveyCsv.out;

    const ProcessResult refused = emptyPassword.get();
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the new password is empty"), std::string::npos) << refused.err;
    EXPECT_EQ(RequestsTo("00:00:5e:00:53:01", 0xA4), 0u);

    const ProcessResult written = full.get();
    EXPECT_EQ(written.status, 1) << written.out;
    EXPECT_NE(written.out.find("cannot write the results"), std::string::npos)
        << written.out;

    const ProcessResult bare = Run({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("Usage: camfinder"), std::string::npos) << bare.err;
}

// ---- Credentials ----

TEST_F(FieldTool, WrongPasswordCostsOneAttemptAndALockIsSaid)
{
    MakeLan();
    json camera = Camera("00:00:5e:00:53:01", "Door", "192.0.2.101");
    // The second wrong password locks the camera. Both of the first two runs must still get the
    // plain refusal: a tool that tried twice in one run would use up the limit at once and meet
    // the lock in the second.
    camera["lockAfter"] = 2;
    Start({{"cameras", {camera}}});
    const ToolInput wrong{"", {{"CAMFINDER_PASSWORD", "wrong"}}};
    const std::vector<std::string> change = {"set-network", "0", "--name", "Hall", "--user",
                                             "admin"};

    // These runs go one after the other, not through Launch, because the camera counts attempts
    // and the third must be the one that finds it locked.
    for (int run = 0; run < 2; ++run) {
        const ProcessResult refused = Run(change, wrong);
        EXPECT_EQ(refused.status, 6) << refused.err;
        EXPECT_NE(refused.err.find("did not accept the user name and password"),
                  std::string::npos)
            << refused.err;
    }
    const ProcessResult locked = Run(change, wrong);
    EXPECT_EQ(locked.status, 6);
    EXPECT_NE(locked.err.find("the camera has locked itself after too many wrong passwords"),
              std::string::npos)
        << locked.err;
    // One credential check a run, and the change itself never sent.
    EXPECT_EQ(RequestsTo("00:00:5e:00:53:01", 0xA3), 3u);
    EXPECT_EQ(RequestsTo("00:00:5e:00:53:01", 0xA2), 0u);
}

// ---- Changes that would break a camera ----

TEST_F(FieldTool, SetNetworkGuardsTheAddressAndSaysWhatItDid)
{
    MakeLan();
    json door = Camera("00:00:5e:00:53:01", "Door", "192.0.2.101");
    door["dhcp"] = true;
    json lab = Camera("00:00:5e:00:53:03", "Lab", "192.0.2.103");
    lab["waitMs"] = {{"0xAB", 20000}};
    Start({{"cameras", {door, Camera("00:00:5e:00:53:02", "Yard", "192.0.2.102"), lab}}});

    // Both runs aim at the same camera and may overlap. The first asks for the address Yard holds
    // and must stop before sending; the second asks for a free one.
    auto taken = Launch({"set-network", "00:00:5e:00:53:01", "--ip", "192.0.2.102", "--user",
                        "admin"},
                       {"", kCredentials});
    auto moved = Launch({"set-network", "--ip", "192.0.2.120", "--user", "admin",
                        "00:00:5e:00:53:01", "--json"},
                       {"", kCredentials});
    // Ctrl-C during the 20 s the camera asks for after a factory reset.
    auto interrupted = std::async(std::launch::async, [&] {
        // timeout sends SIGINT after 6 s, which has to fall after the reset is accepted and inside
        // the 20 s wait. It then exits with its own status 124, checked below; a tool that ended
        // sooner would pass on its own status instead.
        return lan->exec("f", "CAMFINDER_PASSWORD=" + kPassword + " timeout -s INT 6 " +
                                  CAMFINDER_BINARY +
                                  " factory-reset 00:00:5e:00:53:03 --yes --user admin");
    });

    const ProcessResult refused = taken.get();
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("192.0.2.102 is already the address of camera 00:00:5e:00:53:02 "
                               "(Yard)"),
              std::string::npos)
        << refused.err;

    const ProcessResult done = moved.get();
    ASSERT_EQ(done.status, 0) << done.err;
    json change = Parse(done);
    // The run did not mention DHCP, yet dhcp is among the changes, because a fixed address turns
    // it off.
    EXPECT_EQ(change["changed"], json({"address", "dhcp"}));
    EXPECT_EQ(change["dhcp"], false);
    EXPECT_EQ(change["done"], true);
    // The count covers both runs, so 1 means that only the accepted change went out. It has to be
    // taken here, since the two runs below send more 0xA2 requests to this camera.
    EXPECT_EQ(RequestsTo("00:00:5e:00:53:01", 0xA2), 1u) << "the refused change was sent";

    // An explicit --dhcp on is kept even beside a fixed address. It also leaves DHCP on for the
    // forced run that follows, which then has something to turn off.
    const ProcessResult said = Run({"set-network", "00:00:5e:00:53:01", "--ip", "192.0.2.121",
                                 "--dhcp", "on", "--user", "admin"},
                                {"", kCredentials});
    EXPECT_EQ(said.status, 0) << said.err;
    EXPECT_NE(said.out.find("address 192.0.2.121, DHCP on"), std::string::npos) << said.out;
    const ProcessResult forced = Run({"set-network", "00:00:5e:00:53:01", "--ip", "192.0.2.102",
                                   "--force", "--user", "admin"},
                                  {"", kCredentials});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.out.find("DHCP off (a fixed address turns it off"), std::string::npos)
        << forced.out;

    const ProcessResult stopped = interrupted.get();
    EXPECT_EQ(stopped.status, 124) << stopped.out;
    EXPECT_NE(stopped.out.find("returning the camera to its factory settings was accepted; "
                                  "interrupted while waiting the 20 s"),
              std::string::npos)
        << stopped.out;
}

// ---- Batch changes ----

TEST_F(FieldTool, RenumbersARangeAndAppliesACsv)
{
    MakeLan();
    json odd = Camera("00:00:5e:00:53:09", "Odd", "192.0.2.77", "QV-200");
    odd["password"] = "other";
    Start({{"cameras", {Camera("00:00:5e:00:53:01", "Holder", "192.0.2.101", "QV-100"), odd}},
           {"generate",
            {{"count", 3},
             {"macBase", "00:00:5e:00:53:10"},
             {"ipBase", "203.0.113.10"},
             {"namePrefix", "New "},
             {"model", "QV-200"},
             {"password", kPassword}}}});

    // The range has five addresses and four cameras match QV-2. With Holder on 101, the other four
    // addresses are just enough. No user or password is given, as the plan needs none.
    auto dryRun = Launch({"set-network", "--range", "192.0.2.100-192.0.2.104", "--model",
                          "QV-2", "--dry-run", "--json", "--gateway", "192.0.2.254"});
    const ProcessResult plan = dryRun.get();
    EXPECT_EQ(plan.status, 0) << plan.err;
    json planned = Parse(plan);
    EXPECT_EQ(planned["planned"], 4);
    EXPECT_EQ(planned["dryRun"], true);
    std::vector<std::string> addresses;
    for (const json& result : planned["results"]) {
        addresses.push_back(result["changes"]["address"]);
        EXPECT_EQ(result["changes"]["gateway"], "192.0.2.254");
    }
    // The Holder's address is passed over.
    EXPECT_EQ(addresses, (std::vector<std::string>{"192.0.2.100", "192.0.2.102", "192.0.2.103",
                                                   "192.0.2.104"}));
    EXPECT_EQ(RequestsTo("00:00:5e:00:53:10", 0xA2), 0u) << "a dry run sent a change";

    // Sorting by hardware address settles who gets what: Odd (09) is given 100 and fails, New 1
    // (10) gets 102, New 2 (11) 103 and New 3 (12) 104. One failure neither stops the batch nor
    // frees its address for the next camera.
    const ProcessResult renumbered =
        Run({"set-network", "--range", "192.0.2.100-192.0.2.150", "--model", "QV-2", "--sort",
             "mac", "--user", "admin"},
            {"", kCredentials});
    EXPECT_EQ(renumbered.status, 6) << renumbered.err;  // the camera with another password
    EXPECT_NE(renumbered.out.find("camera 00:00:5e:00:53:10 (New 1): changed address 192.0.2.102"),
              std::string::npos)
        << renumbered.out;
    EXPECT_NE(renumbered.out.find("3 changed, 1 failed, 0 unchanged."), std::string::npos)
        << renumbered.out;
    EXPECT_NE(renumbered.out.find("camera 00:00:5e:00:53:09 (Odd): changing the network settings "
                                  "failed: the camera did not accept"),
              std::string::npos)
        << renumbered.out;

    // search --csv with columns of new values; an empty cell changes nothing.
    const std::string csv = "index,name,hardwareAddress,newName,newAddress,newDhcp\r\n"
                            "0,Holder,00:00:5e:00:53:01,Front,,\r\n"
                            "1,x,00-00-5E-00-53-11,\"Back, left\",192.0.2.110,false\r\n"
                            "2,y,00:00:5e:00:53:12,,192.0.2.101,\r\n"
                            "3,gone,00:00:5e:00:53:99,Ghost,,\r\n";
    // The dash reads the table from standard input. Rows find their camera by hardware address, in
    // either spelling, since the old names x, y and gone fit no camera. Row 2 wants the address
    // that Holder has, and row 3 is for a camera that does not exist.
    const ProcessResult applied =
        Run({"apply", "-", "--user", "admin", "--json"}, {csv, kCredentials});
    EXPECT_EQ(applied.status, 2) << applied.err;  // the first failure: an address in use
    json outcome = Parse(applied);
    EXPECT_EQ(outcome["changed"], 2);
    EXPECT_EQ(outcome["failed"], 2);
    EXPECT_EQ(Column(outcome["results"], "outcome"),
              (std::vector<std::string>{"changed", "changed", "failed", "failed"}));
    EXPECT_EQ(outcome["results"][3]["exitStatus"], 3);

    json found = Parse(Run({"search", "--json", "--sort", "mac"}));
    EXPECT_EQ(Column(found["cameras"], "name"),
              (std::vector<std::string>{"Front", "Odd", "New 1", "Back, left", "New 3"}));
    // Odd keeps its address; the range went on past the one it would have had.
    EXPECT_EQ(Column(found["cameras"], "address"),
              (std::vector<std::string>{"192.0.2.101", "192.0.2.77", "192.0.2.102",
                                        "192.0.2.110", "192.0.2.104"}));
}

// ---- watch ----

TEST_F(FieldTool, WatchShowsCamerasComingGoingAndMoving)
{
    MakeLan(2);
    Start({{"cameras", {Camera("00:00:5e:00:53:01", "Door", "192.0.2.101")}}}, 1);
    Start({{"cameras", {Camera("00:00:5e:00:53:02", "Yard", "192.0.2.102")}}}, 2);

    // The watch makes two searches, 2 s apart. The move and the stop below must both fall between
    // them: any earlier and Yard might not appear, any later and neither change would be seen.
    auto watch = Launch({"watch", "--interval", "2", "--count", "2"});
    // Moved between the two searches: --force spares the seconds of asking
    // the link whether the address is free.
    const ProcessResult moved = Run({"set-network", "00:00:5e:00:53:01", "--ip", "192.0.2.120",
                                  "--no-wait", "--force", "--user", "admin"},
                                 {"", kCredentials});
    EXPECT_EQ(moved.status, 0) << moved.err;
    lan->stopCamsim(2);

    const ProcessResult watched = watch.get();
    EXPECT_EQ(watched.status, 0) << watched.err;
    std::vector<std::string> events;
    std::istringstream lines(watched.out);
    for (std::string line; std::getline(lines, line);) {
        json event = json::parse(line);
        events.push_back(event["event"].get<std::string>() + " " +
                         event["hardwareAddress"].get<std::string>() + " " +
                         event["address"].get<std::string>());
        // The time is given to the second with a numeric offset, for example
        // 2025-01-02T03:04:05+01:00; a trailing Z would not match.
        EXPECT_TRUE(std::regex_match(event["time"].get<std::string>(),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
            << line;
    }
    // A move is reported with the new address and a disappearance with the last one known. The
    // second search reports nothing as appeared again.
    EXPECT_EQ(events, (std::vector<std::string>{"appeared 00:00:5e:00:53:01 192.0.2.101",
                                                "appeared 00:00:5e:00:53:02 192.0.2.102",
                                                "address-changed 00:00:5e:00:53:01 192.0.2.120",
                                                "disappeared 00:00:5e:00:53:02 192.0.2.102"}));

    // With no camera left, scripts still get a list, and the exit status.
    lan->stopCamsim(1);
    const ProcessResult none = Run({"search", "--json"});
    EXPECT_EQ(none.status, 4);
    EXPECT_EQ(Parse(none), json({{"cameras", json::array()}}));
}

}  // namespace
