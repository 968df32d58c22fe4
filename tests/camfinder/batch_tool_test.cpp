// camfinder for a whole site, end to end on a virtual LAN: batch changes
// committed and reported camera by camera, plans checked before anything is
// sent, spreadsheet-safe CSV, batch commit, reset, clock and credentials,
// inventory, backup and restore, Ctrl-C during a batch, and a tool that
// ends when its reader goes and keeps its secrets out of core files. Each
// test checks several things on one LAN and one camsim, its runs side by
// side on cameras of their own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ToolLan.h"

using nlohmann::json;

namespace {

// `count` cameras of `model`, their hardware addresses from `macBase` and
// their addresses from `ipBase`.
json Group(int count, const std::string& macBase, const std::string& ipBase,
           const std::string& model, const json& extra = json::object())
{
    // The prefix ends in a space, so a group of two QV-C cameras is named "QV-C 1" and "QV-C 2".
    // The extra keys are merged last and win over those above; firstNumber 2, for example, makes
    // the names start at 2.
    json group = {{"count", count},     {"macBase", macBase}, {"ipBase", ipBase},
                  {"model", model},     {"namePrefix", model + " "},
                  {"user", "admin"},    {"password", kPassword}};
    group.update(extra);
    return group;
}

// 17 characters and the NUL fill the buffer exactly. The argument must stay within 0 to 0xff:
// 0x100 would print three digits, be cut to "00:00:5e:00:53:10" and stand for another camera.
std::string Mac(int last)
{
    char text[18];
    std::snprintf(text, sizeof text, "00:00:5e:00:53:%02x", last);
    return text;
}

// Gives each test a LAN of its own and a default input holding the cameras' password, and removes
// the files whose paths were handed out. A test that wants a run without a password passes an
// empty input itself.
class BatchTool : public ToolLan {
protected:
    void SetUp() override
    {
        MakeLan();
        input = {"", kCredentials};
    }

    void TearDown() override
    {
        // The list holds paths, not proof that the files exist: some are created by camfinder or a
        // shell script, or not at all if a test stops early. Removing a missing file fails
        // quietly.
        for (const std::string& path : files)
            std::remove(path.c_str());
    }

    std::string FilePath(const std::string& name) const
    {
        // The LAN's name in the path keeps tests on different LANs from sharing a file. The path
        // is recorded before anything is created there, so the file goes even when a test fails.
        const std::string path = "/tmp/" + lan->name() + "-" + name;
        files.push_back(path);
        return path;
    }

    std::string WriteFile(const std::string& name, const std::string& text) const
    {
        const std::string path = FilePath(name);
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before a run is given its path.
        std::ofstream(path) << text;
        return path;
    }

    // Mutable because FilePath is const but must record each path it hands out.
    mutable std::vector<std::string> files;
};

// RequestsTo compares these with bytes 4 and 5 of a logged request, low byte first: 0xA2 matches
// the bytes A2 00.
const uint16_t kSetBasic = 0xA2, kChangeCredentials = 0xA4, kSetAdvanced = 0xA7,
               kSetDatetime = 0xAD, kCommit = 0xC0;

// ---- Changes kept, and each camera's line as it finishes ----

TEST_F(BatchTool, BatchChangesAreCommittedAndEachLineComesAsItsCameraFinishes)
{
    // The delay of 6 s must stay above the 5 s in the "still waiting" line checked at the end, or
    // that line has no time to appear.
    json slow = Camera(Mac(0x50), "Slow", "203.0.113.50", "QV-T");
    slow["commands"] = {{"0xA3", {{"delayMs", 6000}}}};  // its credential check is slow
    // The runs sign in with kPassword, so this camera refuses them. It supplies the one failure in
    // the terminal run's counts.
    json locked = Camera(Mac(0x52), "Other", "203.0.113.52", "QV-T");
    locked["password"] = "another";
    // Each run below picks cameras by a model or address that no other run uses. That is why the
    // runs can share the LAN and the requests can still be counted per run.
    Start({{"cameras",
            {slow, Camera(Mac(0x51), "T2", "203.0.113.51", "QV-T"), locked,
             Camera(Mac(0x53), "T4", "203.0.113.53", "QV-T"),
             Camera(Mac(0x40), "Single", "192.0.2.140", "QV-S")}},
           {"generate",
            {Group(3, Mac(0x10), "203.0.113.10", "QV-R"), Group(2, Mac(0x20), "203.0.113.20", "QV-N"),
             Group(2, Mac(0x30), "203.0.113.30", "QV-C")}}});

    auto committed = Launch({"set-network", "--range", "192.0.2.100-192.0.2.119", "--model",
                             "QV-R", "--user", "admin", "--json"});
    auto uncommitted = Launch({"set-network", "--range", "192.0.2.120-192.0.2.129", "--model",
                               "QV-N", "--no-commit", "--user", "admin"});
    const std::string csv = "hardwareAddress,newName\n" + Mac(0x30) + ",Gate\n" + Mac(0x31) +
                            ",QV-C 2\n";  // the name it has already
    auto applied = Launch({"apply", "-", "--user", "admin"}, {csv, kCredentials});
    auto single = std::async(std::launch::async, [&] {
        return std::make_pair(Run({"set-network", Mac(0x40), "--name", "Hall", "--user", "admin"}),
                              Run({"set-network", Mac(0x40), "--name", "Hall 2", "--commit",
                                   "--user", "admin"}));
    });
    // On a terminal, as a technician sees it.
    const ProcessResult seen = RunToolOnTerminal(
        lan->namespaceOf("f"),
        {"set-network", "--range", "192.0.2.131-192.0.2.139", "--model", "QV-T", "--sort", "mac",
         "--user", "admin"},
        kCredentials, {});

    // get() waits for the run to end, so its requests are in camsim's log before they are counted.
    const json renumbered = Parse(committed.get());
    EXPECT_EQ(renumbered["changed"], 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(renumbered["results"][i]["committed"], true) << renumbered.dump();
        EXPECT_EQ(RequestsTo(Mac(0x10 + i), kSetBasic), 1u);
        // No --commit was given: a batch commits by default. A change to a single camera does not,
        // as the QV-S runs below show.
        EXPECT_EQ(RequestsTo(Mac(0x10 + i), kCommit), 1u) << "a batch change left uncommitted";
    }
    const ProcessResult left = uncommitted.get();
    EXPECT_EQ(left.status, 0) << left.err;
    EXPECT_NE(left.out.find("2 changed, 0 failed, 0 unchanged."), std::string::npos) << left.out;
    EXPECT_EQ(RequestsTo(Mac(0x20), kCommit) + RequestsTo(Mac(0x21), kCommit), 0u);

    const ProcessResult named = applied.get();
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("camera " + Mac(0x30) + " (QV-C 1): changed name Gate, committed"),
              std::string::npos)
        << named.out;
    // A value the camera has already is no change: nothing is sent to it.
    EXPECT_NE(named.out.find("camera " + Mac(0x31) + " (QV-C 2): nothing to change"),
              std::string::npos)
        << named.out;
    EXPECT_EQ(RequestsTo(Mac(0x31), kSetBasic) + RequestsTo(Mac(0x31), kCommit), 0u);
    EXPECT_NE(named.out.find("1 changed, 0 failed, 1 unchanged."), std::string::npos) << named.out;

    // Of these two runs one has --commit and the other does not, so exactly one commit request is
    // expected for the camera.
    const auto [once, kept] = single.get();
    EXPECT_EQ(once.status, 0) << once.err;
    EXPECT_NE(once.out.find("the camera keeps it only once committed ('camfinder commit " +
                            Mac(0x40) + "', or --commit)"),
              std::string::npos)
        << once.out;
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.out.find("network settings changed (name Hall 2), and committed."),
              std::string::npos)
        << kept.out;
    EXPECT_EQ(RequestsTo(Mac(0x40), kCommit), 1u);

    // The wrong password fails first in the order of the run.
    EXPECT_EQ(seen.status, 6) << seen.out;
    // Sorted by hardware address, Slow (0x50) is first and T4 (0x53) last. T4's line can stand
    // before Slow's only if lines are printed as cameras finish, not in the order of the run.
    const size_t slowLine = seen.out.find("camera " + Mac(0x50) + " (Slow): changed address");
    const size_t fastLine = seen.out.find("camera " + Mac(0x53) + " (T4): changed address");
    ASSERT_NE(slowLine, std::string::npos) << seen.out;
    ASSERT_NE(fastLine, std::string::npos) << seen.out;
    EXPECT_LT(fastLine, slowLine) << "lines wait for the slowest camera";
    // The three done are T2, T4 and the camera with the other password, which is the failure. Slow
    // is the one left.
    EXPECT_NE(seen.out.find("3 of 4 done (1 failed); waiting for camera " + Mac(0x50) + " (Slow)"),
              std::string::npos)
        << seen.out;
    EXPECT_NE(seen.out.find("still waiting for camera " + Mac(0x50) + " (Slow) after 5 s"),
              std::string::npos)
        << seen.out;
    EXPECT_NE(seen.out.find("3 changed, 1 failed, 0 unchanged."), std::string::npos) << seen.out;
}

// ---- Plans checked before anything is sent ----

TEST_F(BatchTool, AddressPlansAreCheckedBeforeAnythingIsSent)
{
    Start({{"cameras",
            {Camera(Mac(0x60), "Front", "192.0.2.160", "QV-P"),
             Camera(Mac(0x61), "Back", "192.0.2.161", "QV-P"),
             Camera(Mac(0x62), "Side", "203.0.113.62", "QV-P")}},
           {"generate",
            {Group(2, Mac(0x70), "203.0.113.70", "QV-D"), Group(3, Mac(0x80), "203.0.113.80", "QV-U"),
             Group(3, Mac(0x90), "203.0.113.90", "QV-W")}}});

    const std::string planned = "hardwareAddress,newName,newAddress\n" + Mac(0x60) +
                                ",Front,192.0.2.160\n" + Mac(0x61) + ",,192.0.2.170\n" +
                                Mac(0x62) + ",,192.0.2.170\n";
    auto plannedTwice = Launch({"apply", "-", "--user", "admin", "--json"}, {planned, kCredentials});
    const std::string twice = "hardwareAddress,newName\n" + Mac(0x70) + ",One\n" + Mac(0x71) +
                              ",Two\n" + Mac(0x70) + ",Three\n";
    auto oneCameraTwice = Launch({"apply", "-", "--user", "admin"}, {twice, kCredentials});
    const std::string unusable = "hardwareAddress,newAddress,newMask\n" + Mac(0x80) +
                                 ",192.0.2.255,\n" + Mac(0x81) + ",192.0.2.1,\n" + Mac(0x82) +
                                 ",192.0.2.127,255.255.255.128\n";
    auto noCameraCanHave = Launch({"apply", "-", "--user", "admin"}, {unusable, kCredentials});
    auto tooSmall = Launch({"set-network", "--range", "192.0.2.180-192.0.2.181", "--model", "QV-W",
                            "--user", "admin"});
    // Two addresses for two cameras by plain count, but .255 is the broadcast address and is
    // passed over, so one camera is left without.
    auto broadcastPassedOver = Launch({"set-network", "--range", "192.0.2.254-192.0.2.255",
                                       Mac(0x90), Mac(0x91), "--dry-run", "--user", "admin"},
                                      {});
    // Four addresses for one camera, and still a refusal, because none of the four can be given to
    // a camera.
    auto zeros = Launch({"set-network", "--range", "0.0.0.0-0.0.0.3", Mac(0x90), "--dry-run"}, {});
    // The range that was too small for two cameras is enough for one: .254 is given and .255 is
    // not needed.
    auto lastOne = Launch({"set-network", "--range", "192.0.2.254-192.0.2.255", Mac(0x90),
                           "--dry-run", "--json"},
                          {});
    auto broadcast =
        Launch({"set-network", Mac(0x92), "--ip", "192.0.2.255", "--user", "admin"});

    const ProcessResult both = plannedTwice.get();
    EXPECT_EQ(both.status, 2) << both.err;
    const json outcome = Parse(both);
    // The first row to claim an address gets it. Back is changed and Side, which asks later,
    // fails; Front's row matches what it has, so it is neither.
    EXPECT_EQ(Column(outcome["results"], "outcome"),
              (std::vector<std::string>{"unchanged", "changed", "failed"}));
    EXPECT_EQ(outcome["results"][2]["error"],
              "camera " + Mac(0x62) + " (Side) (line 4): 192.0.2.170 is planned for camera " +
                  Mac(0x61) + " (Back) by line 3; nothing was sent to it (--force gives it "
                              "anyway).");
    EXPECT_EQ(RequestsTo(Mac(0x60), kSetBasic) + RequestsTo(Mac(0x62), kSetBasic), 0u);

    const ProcessResult refusedFile = oneCameraTwice.get();
    EXPECT_EQ(refusedFile.status, 2);
    // A camera listed twice refuses the whole file, unlike an address planned twice, which costs
    // only the later row.
    EXPECT_NE(refusedFile.err.find("lines 2 and 4 are both for the camera " + Mac(0x70) +
                                   "; give each camera one line. Nothing was sent"),
              std::string::npos)
        << refusedFile.err;
    // Without a command RequestsTo counts every request addressed to the camera, so this rules out
    // reads and credential checks as well as changes.
    EXPECT_EQ(RequestsTo(Mac(0x70)) + RequestsTo(Mac(0x71)), 0u);

    const ProcessResult refusedAddresses = noCameraCanHave.get();
    EXPECT_EQ(refusedAddresses.status, 2);
    // The faults of the three lines are collected into one message, so a user can correct the file
    // in one go.
    EXPECT_NE(refusedAddresses.err.find(
                  "line 2, newAddress: 192.0.2.255 is the broadcast address of 192.0.2.0/24; "
                  "line 3, newAddress: 192.0.2.1 is an address of this host (eth0); line 4, "
                  "newAddress: 192.0.2.127 is the broadcast address of 192.0.2.0/25, which no "
                  "camera can have. Nothing was sent"),
              std::string::npos)
        << refusedAddresses.err;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RequestsTo(Mac(0x80 + i)), 0u);

    const ProcessResult missing = tooSmall.get();
    EXPECT_EQ(missing.status, 8) << missing.err;
    EXPECT_NE(missing.err.find("--range 192.0.2.180-192.0.2.181 has addresses for 2 of the 3 "
                               "camera(s) chosen: 1 address(es) missing"),
              std::string::npos)
        << missing.err;
    // Nothing on standard output: the shortage is found before any camera has a line to report.
    EXPECT_EQ(missing.out, "");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RequestsTo(Mac(0x90 + i), kSetBasic), 0u) << "part of the site renumbered";

    // Status 8 stands for a range without enough usable addresses. The explicit --ip further down
    // is refused for the same broadcast address with status 2, as a wrong argument.
    for (ProcessResult refused : {broadcastPassedOver.get(), zeros.get()}) {
        EXPECT_EQ(refused.status, 8) << refused.out << refused.err;
        EXPECT_NE(refused.err.find("no camera can have"), std::string::npos) << refused.err;
    }
    const json kept = Parse(lastOne.get());
    EXPECT_EQ(kept["results"][0]["changes"]["address"], "192.0.2.254");

    const ProcessResult single = broadcast.get();
    EXPECT_EQ(single.status, 2);
    EXPECT_NE(single.err.find("192.0.2.255 is the broadcast address of 192.0.2.0/24, which no "
                              "camera can have. Nothing was sent"),
              std::string::npos)
        << single.err;
    EXPECT_EQ(RequestsTo(Mac(0x92), kSetBasic), 0u);
}

// ---- Spreadsheets, and command lines as a user types them ----

TEST_F(BatchTool, SpreadsheetCellsStayTextAndCommandLinesAreForgiving)
{
    json tab = Camera(Mac(0x06), "", "192.0.2.56", "QV-X");
    // The plain name is taken out so that nameHex alone gives the name; a control character is
    // easier to read in hex.
    tab.erase("name");
    tab["nameHex"] = "09546162";  // <TAB>Tab
    // The QV-X names start with characters that a spreadsheet takes for a formula, or with the
    // apostrophe used to defuse them. The QV-N names differ in number and case, for the sort.
    Start({{"cameras",
            {Camera(Mac(0x01), "=HYPERLINK(\"x\")", "192.0.2.51", "QV-X"),
             Camera(Mac(0x02), "+1", "192.0.2.52", "QV-X"),
             Camera(Mac(0x03), "-2", "192.0.2.53", "QV-X"),
             Camera(Mac(0x04), "@SUM(1)", "192.0.2.54", "QV-X"),
             Camera(Mac(0x05), "'quoted", "192.0.2.55", "QV-X"), tab,
             Camera(Mac(0x11), "Pole 10", "192.0.2.61", "QV-N"),
             Camera(Mac(0x12), "Pole 2", "192.0.2.62", "QV-N"),
             Camera(Mac(0x13), "pole 1", "192.0.2.63", "QV-N")}}});

    auto csv = Launch({"search", "--csv", "--model", "QV-X", "--sort", "mac"});
    auto natural = Launch({"search", "--json", "--model", "QV-N", "--sort", "name"});
    auto optionsAfter = Launch({"info", "0", "--user", "admin"});
    // No password anywhere: a dry run sends nothing, so needs none.
    auto dryRun = Launch({"apply", "-", "--user", "admin", "--dry-run"},
                         {"hardwareAddress,newName\n" + Mac(0x11) + ",Pole 11\n", {}});
    auto suggested = Launch({"free-address", Mac(0x11)});

    const ProcessResult listed = csv.get();
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> names;
    // The columns begin with an index, the name, the model and the hardware address. The name is
    // taken from after the first comma up to ",QV-X", so it keeps the quotes and apostrophe it was
    // written with.
    std::istringstream lines(listed.out);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line))
        names.push_back(line.substr(line.find(',') + 1, line.find(",QV-X") - line.find(',') - 1));
    // Each name gets one apostrophe in front, even the one that starts with one already. The first
    // also holds double quotes, so the cell is quoted and they are doubled.
    EXPECT_EQ(names, (std::vector<std::string>{"\"'=HYPERLINK(\"\"x\"\")\"", "'+1", "'-2",
                                               "'@SUM(1)", "''quoted", "'\tTab"}));

    // The search's CSV back through apply, every name as it was written:
    // nothing to change, nothing sent.
    std::string back = "hardwareAddress,newName\n";
    std::istringstream rows(listed.out);
    std::getline(rows, line);
    while (std::getline(rows, line)) {
        const size_t name = line.find(',') + 1;
        const size_t model = line.find(",QV-X");
        // ",QV-X," is 6 characters long, so the hardware address starts 6 past the comma before
        // the model, and 17 characters are taken.
        const size_t mac = model + 6;
        back += line.substr(mac, 17) + "," + line.substr(name, model - name) + "\n";
    }
    // One real change among the rows. The apostrophe must be dropped on the way in, so the later
    // search has to show the name as =SUM(A1).
    back += Mac(0x12) + ",'=SUM(A1)\n";
    const ProcessResult roundTrip = Run({"apply", "-", "--user", "admin", "--json"},
                                        {back, kCredentials});
    EXPECT_EQ(roundTrip.status, 0) << roundTrip.err;
    const json applied = Parse(roundTrip);
    // The six QV-X rows carry the names the cameras have. Had apply kept the added apostrophe,
    // each would have counted as a change.
    EXPECT_EQ(applied["unchanged"], 6) << applied.dump();
    EXPECT_EQ(applied["changed"], 1);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(RequestsTo(Mac(i), kSetBasic), 0u);

    // Numbers inside names compare by value and case is ignored: 1, 2, 10. Compared byte by byte
    // the order would be "Pole 10", "Pole 2", "pole 1".
    EXPECT_EQ(Column(Parse(natural.get())["cameras"], "name"),
              (std::vector<std::string>{"pole 1", "Pole 2", "Pole 10"}));
    const json renamed = Parse(Run({"search", "--json", "--model", "QV-N", "--sort", "name"}));
    // The camera that was "Pole 2" is now first, since "=" sorts before the letters.
    EXPECT_EQ(Column(renamed["cameras"], "name"),
              (std::vector<std::string>{"=SUM(A1)", "pole 1", "Pole 10"}));

    const ProcessResult info = optionsAfter.get();
    EXPECT_EQ(info.status, 0) << info.err;
    const ProcessResult planned = dryRun.get();
    EXPECT_EQ(planned.status, 0) << planned.err;
    EXPECT_NE(planned.out.find("would change name Pole 11"), std::string::npos) << planned.out;
    const ProcessResult address = suggested.get();
    EXPECT_EQ(address.status, 0) << address.err;
    EXPECT_NE(address.out.find("no host on the link answered for it"), std::string::npos)
        << address.out;
}

// ---- The other changes over a site ----

TEST_F(BatchTool, CommitResetClockAndCredentialsGoToASiteInOneRun)
{
    // Both restarting cameras ask for a wait of 2000 ms in answer to 0xAA; the time check after
    // the run rests on this value.
    json restarting = Group(2, Mac(0x20), "203.0.113.20", "QV-B", {{"waitMs", {{"0xAA", 2000}}}});
    Start({{"generate",
            {Group(3, Mac(0x10), "203.0.113.10", "QV-M"), restarting,
             Group(2, Mac(0x30), "203.0.113.30", "QV-D"), Group(2, Mac(0x40), "203.0.113.40", "QV-K"),
             Group(2, Mac(0x50), "203.0.113.50", "QV-L")}}});
    // Only a path so far. camfinder has to create the file itself, because it refuses one that
    // exists.
    const std::string passwords = FilePath("passwords.csv");

    auto commit = Launch({"commit", "--model", "QV-M", "--user", "admin", "--json"});
    auto reset = Launch({"reset", Mac(0x20), Mac(0x21), "--user", "admin"});
    auto clock = Launch({"set-datetime", "--now", "--model", "QV-D", "--user", "admin", "--json"});
    // Two passwords are handed over: the one the cameras have now and the one they are to take.
    auto shared = Launch({"set-credentials", "--model", "QV-K", "--user", "admin"},
                         {"",
                          {{"CAMFINDER_PASSWORD", kPassword},
                           {"CAMFINDER_NEW_PASSWORD", "n3w-Site-Pa55"}}});
    // --verbose makes the run say as much as it can, which gives the search for leaked passwords
    // below more text to look through.
    auto random = Launch({"set-credentials", "--model", "QV-L", "--random-passwords", passwords,
                          "--user", "admin", "--verbose"});

    const json committed = Parse(commit.get());
    EXPECT_EQ(committed["committed"], 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RequestsTo(Mac(0x10 + i), kCommit), 1u);

    const ProcessResult restarted = reset.get();
    EXPECT_EQ(restarted.status, 0) << restarted.err;
    EXPECT_NE(restarted.out.find("camera " + Mac(0x21) + " (QV-B 2): restarted"), std::string::npos)
        << restarted.out;
    EXPECT_NE(restarted.out.find("2 reset, 0 failed, 0 unchanged."), std::string::npos);
    // The cameras' 2 s are waited once, after the batch.
    EXPECT_GE(restarted.seconds, 4.8);

    const json set = Parse(clock.get());
    EXPECT_EQ(set["set"], 2) << set.dump();
    // Taken after the run has ended, so it is a little later than the time that was set; the 60 s
    // allow for that in either direction.
    const auto now = std::time(nullptr);
    for (const json& result : set["results"]) {
        EXPECT_LE(std::abs(result["clockTime"].get<long long>() - now), 60) << result.dump();
        EXPECT_EQ(result["committed"], true);
    }
    EXPECT_EQ(RequestsTo(Mac(0x30), kSetDatetime) + RequestsTo(Mac(0x31), kSetDatetime), 2u);

    const ProcessResult rotated = shared.get();
    EXPECT_EQ(rotated.status, 0) << rotated.err;
    // The commit after the change carried the new password, or the camera refused it.
    EXPECT_NE(rotated.out.find("camera " + Mac(0x41) + " (QV-K 2): changed the password, "
                               "committed"),
              std::string::npos)
        << rotated.out;

    const ProcessResult own = random.get();
    EXPECT_EQ(own.status, 0) << own.err;
    struct stat file {};
    ASSERT_EQ(stat(passwords.c_str(), &file), 0);
    // The mask drops the file type bits. What is left must be read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    std::ifstream in(passwords);
    std::string header, line;
    std::getline(in, header);
    EXPECT_EQ(header, "hardwareAddress,name,address,user,password");
    std::map<std::string, std::string> passwordOf;
    while (std::getline(in, line)) {
        // The password is the last column and is checked to be letters and digits, so the last
        // comma is where it starts. The hardware address is the first 17 characters of the line.
        const std::string password = line.substr(line.rfind(',') + 1);
        EXPECT_TRUE(std::regex_match(password, std::regex("[A-Za-z0-9]{20}"))) << password;
        EXPECT_EQ((own.out + own.err).find(password), std::string::npos) << "a password shown";
        passwordOf[line.substr(0, 17)] = password;
    }
    // Has to stop the test here: indexing the map with a missing address would add an empty
    // password, and the steps below would run with it.
    ASSERT_EQ(passwordOf.size(), 2u);
    EXPECT_NE(passwordOf[Mac(0x50)], passwordOf[Mac(0x51)]);

    // Signing in with the new passwords shows that the cameras took them, not merely that
    // camfinder reported so. One camera of each kind is tried.
    auto sharedWorks = Launch({"check-auth", Mac(0x40), "--user", "admin"},
                              {"", {{"CAMFINDER_PASSWORD", "n3w-Site-Pa55"}}});
    auto ownWorks = Launch({"check-auth", Mac(0x51), "--user", "admin"},
                           {"", {{"CAMFINDER_PASSWORD", passwordOf[Mac(0x51)]}}});
    // The file is never written over.
    const ProcessResult again = Run({"set-credentials", "--model", "QV-L", "--random-passwords",
                                     passwords, "--user", "admin"});
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find(passwords + " exists already"), std::string::npos) << again.err;
    // Still the one change from the first run, so the existing file was noticed before any camera
    // was sent a new password.
    EXPECT_EQ(RequestsTo(Mac(0x50), kChangeCredentials), 1u);
    EXPECT_EQ(sharedWorks.get().status, 0);
    EXPECT_EQ(ownWorks.get().status, 0);
}

// ---- Inventory ----

TEST_F(BatchTool, InventoryReadsEveryCameraAndKeepsTheRowOfOneThatFailsARead)
{
    // Full carries a value for every kind of record. The two other cameras have only the basic
    // settings, so their other fields show how absent values are reported.
    json full = Camera(Mac(0x01), "Full", "192.0.2.51", "QV-I");
    full["advNetwork"] = {{"switches", 5}, {"advText1", "a1"}};
    full["ddnsProviders"] = "dyndns;no-ip";
    full["wireless"] = {{"ssid", "Site"}, {"key1", "k1"}};
    full["networkStatus"] = {{"statusWord0", 1}, {"statusAddress0", "192.0.2.1"}};
    full["supported"] = {"0xA1", "0xA5", "0xAC", "0xC9"};
    json noClock = Camera(Mac(0x02), "NoClock", "192.0.2.52", "QV-I");
    // The camera answers the clock request but with an error, so this is a refused read and not a
    // missing answer.
    noClock["commands"] = {{"0xAC", {{"errorCode", 1}}}};
    Start({{"cameras", {full, noClock, Camera(Mac(0x03), "Away", "198.51.100.53", "QV-I")}}});

    auto asJson = Launch({"inventory", "--model", "QV-I", "--user", "admin", "--json"});
    auto asCsv = Launch({"inventory", "--model", "QV-I", "--user", "admin", "--csv"});

    const ProcessResult read = asJson.get();
    // One failed read decides the status of the run, although the rows of all three cameras are
    // printed.
    EXPECT_EQ(read.status, 5) << read.err;  // the clock the camera refused
    EXPECT_NE(read.err.find("1 of 3 camera(s) could not be read in full"), std::string::npos)
        << read.err;
    const json rows = Parse(read)["cameras"];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["advancedNetwork"]["advText1"], "a1");
    // camsim holds the providers as one text with semicolons. JSON gives them as an array, while
    // the CSV below keeps them in one cell.
    EXPECT_EQ(rows[0]["advancedNetwork"]["ddnsProviders"], json({"dyndns", "no-ip"}));
    EXPECT_EQ(rows[0]["wireless"]["ssid"], "Site");
    // A key is withheld but not hidden: null in its place, and key1_set tells that the camera has
    // one.
    EXPECT_EQ(rows[0]["wireless"]["key1"], nullptr);
    EXPECT_EQ(rows[0]["wireless"]["key1_set"], true);
    EXPECT_EQ(rows[0]["networkStatus"]["statusAddress0"], "192.0.2.1");
    // The library keeps the codes of settings commands only.
    EXPECT_EQ(rows[0]["supportedCommands"], json({"0xAC", "0xC9"}));
    EXPECT_EQ(rows[0]["failed"], json::object());
    EXPECT_EQ(rows[0]["reach"], "reachable");
    EXPECT_EQ(rows[1]["datetime"], nullptr);
    EXPECT_NE(rows[1]["failed"]["datetime"].get<std::string>().find(
                  "reading the date and time failed: the camera did not carry out the request"),
              std::string::npos);
    EXPECT_EQ(rows[1]["wireless"]["ssid"], "");  // the other reads went on
    // The count of 1 in 3 above means that this camera was read in full, although its address lies
    // outside the finder's network.
    EXPECT_EQ(rows[2]["reach"], "other-network");
    // The field names key1 and key1_set do not contain the letters k1 side by side, so they cannot
    // set this check off.
    EXPECT_EQ(read.out.find("k1"), std::string::npos) << "a wireless key in the inventory";

    const ProcessResult table = asCsv.get();
    std::istringstream lines(table.out);
    std::string header, line;
    std::getline(lines, header);
    // The commas on both sides make these whole column names: ",wireless.key1," does not match
    // inside ",wireless.key1_set,".
    EXPECT_NE(header.find(",datetime.clock,"), std::string::npos) << header;
    EXPECT_NE(header.find(",wireless.key1_set,"), std::string::npos) << header;
    EXPECT_EQ(header.find(",wireless.key1,"), std::string::npos) << header;
    std::vector<std::string> body;
    while (std::getline(lines, line))
        body.push_back(line);
    ASSERT_EQ(body.size(), 3u) << table.out;
    // No quotes around the cell: the list is joined with semicolons, so it contains no comma.
    EXPECT_NE(body[0].find(",dyndns;no-ip,"), std::string::npos) << body[0];
    EXPECT_NE(body[1].find("datetime: camera " + Mac(0x02) + " (NoClock): reading the date and "
                           "time failed"),
              std::string::npos)
        << body[1];
}

// ---- Backup and restore ----

TEST_F(BatchTool, BackupAndRestoreCloneACameraToOthers)
{
    json source = Camera(Mac(0x01), "Model camera", "192.0.2.51", "QV-B");
    source.update({{"dns1", "192.0.2.53"},
                   {"webPort", 8080},
                   {"clockText2", "Europe"},
                   {"advNetwork", {{"switches", 5}, {"advText1", "a1"}, {"advText3", "t3"}}},
                   {"wireless", {{"ssid", "Site"}, {"key1", "k1"}, {"packedOptions", 0x21}}},
                   {"simpleWireless", {{"ssid", "Site"}, {"simpleB", -3}}}});
    // The gateway, network name and key differ from the source's, so the checks after the restore
    // can tell what was replaced from what was kept.
    json target = Camera(Mac(0x02), "New 1", "203.0.113.2", "QV-T");
    target["gateway"] = "203.0.113.1";
    target["wireless"] = {{"ssid", "Factory"}, {"key1", "own"}};
    Start({{"cameras", {source, target, Camera(Mac(0x03), "New 2", "203.0.113.3", "QV-T"),
                        Camera(Mac(0x04), "Spare", "203.0.113.4", "QV-S")}}});

    const ProcessResult saved = Run({"backup", Mac(0x01), "--user", "admin"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out.find(kPassword), std::string::npos) << "the password in a backup";
    const json backup = Parse(saved);
    EXPECT_EQ(backup["records"]["advancedNetwork"]["advText1"], "a1");
    // The key is left out of the backup. That is why the restore has nothing to put over the
    // target's own key, as checked at the end.
    EXPECT_EQ(backup["records"]["wireless"]["key1"], nullptr);
    EXPECT_EQ(backup["records"]["network"]["dns1"], "192.0.2.53");
    const std::string file = WriteFile("backup.json", saved.out);

    // Given no credentials at all, and run beside the real restore on a camera the latter does not
    // touch.
    auto dryRun = Launch({"restore", file, Mac(0x04), "--dry-run"}, {});
    const ProcessResult restored =
        Run({"restore", file, "--model", "QV-T", "--user", "admin", "--json"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(Parse(restored)["restored"], 2);
    const ProcessResult planned = dryRun.get();
    EXPECT_EQ(planned.status, 0) << planned.err;
    EXPECT_NE(planned.out.find("camera " + Mac(0x04) + " (Spare): would restore network "
                               "settings, advanced network settings, clock settings, wireless "
                               "settings and simple wireless settings from camera " +
                               Mac(0x01) + " (Model camera)"),
              std::string::npos)
        << planned.out;
    // The dry run names five kinds of settings but sends this camera no request of any kind, not
    // even a read.
    EXPECT_EQ(RequestsTo(Mac(0x04)), 0u);

    // These reads start only after the restore has returned, so they see the cameras as it left
    // them.
    auto advanced = Launch({"adv-network", Mac(0x02), "--user", "admin", "--json"});
    auto wireless = Launch({"wireless", Mac(0x02), "--show-keys", "--user", "admin", "--json"});
    auto clock = Launch({"datetime", Mac(0x03), "--user", "admin", "--json"});
    const json found = Parse(Run({"search", "--json", "--model", "QV-T", "--sort", "mac"}));
    // Each keeps its own name and address, and takes the rest.
    EXPECT_EQ(Column(found["cameras"], "name"), (std::vector<std::string>{"New 1", "New 2"}));
    EXPECT_EQ(Column(found["cameras"], "address"),
              (std::vector<std::string>{"203.0.113.2", "203.0.113.3"}));
    EXPECT_EQ(Column(found["cameras"], "gateway"),
              (std::vector<std::string>{"192.0.2.1", "192.0.2.1"}));
    EXPECT_EQ(Column(found["cameras"], "webPort"), (std::vector<std::string>{"8080", "8080"}));
    const json settings = Parse(advanced.get());
    EXPECT_EQ(settings["advText1"], "a1");
    // The source's switches value of 5 is binary 101. Counting from 0, bits 0 and 2 are set, so
    // switch2 is on.
    EXPECT_EQ(settings["switch2"], true);
    const json radio = Parse(wireless.get());
    EXPECT_EQ(radio["ssid"], "Site");
    EXPECT_EQ(radio["option0"], 1);
    EXPECT_EQ(radio["key1"], "own") << "the target's own key went";
    EXPECT_EQ(Parse(clock.get())["clockText2"], "Europe");
    EXPECT_EQ(RequestsTo(Mac(0x02), kSetAdvanced), 1u);
    // Several records were written to the camera but committed together, with one request at the
    // end.
    EXPECT_EQ(RequestsTo(Mac(0x02), kCommit), 1u);
}

// ---- Ctrl-C and SIGTERM during a batch ----

// camfinder started in the background with its output and errors on pipes.
struct Background {
    Pipe out, err;
    ChildProcess process;

    // The child must be started while the write ends are open, and this process must then close
    // its own. A pipe reports its end only when every write end is closed, so otherwise a read to
    // the end would wait for its timeout.
    Background(const Command& command)
    {
        ChildStreams streams;
        streams.out = out.WriteEnd();
        streams.err = err.WriteEnd();
        process = ChildProcess(command, streams);
        out.CloseWrite();
        err.CloseWrite();
    }

    // Everything it wrote, once it has ended.
    std::pair<std::string, std::string> Rest(std::string outSoFar, std::string errSoFar)
    {
        // The byte 0x01 is not expected in camfinder's output, so each read runs on to the end of
        // the pipe. What a test has read already is gone from the pipe, which is why it is passed
        // in and put in front.
        outSoFar += out.ReadUntil("\x01", std::chrono::seconds(60));
        errSoFar += err.ReadUntil("\x01", std::chrono::seconds(60));
        return {outSoFar, errSoFar};
    }
};

TEST_F(BatchTool, InterruptedBatchesFinishWhatIsInFlightAndSayWhatWasDone)
{
    // Twelve cameras of each model: the first takes a second over its
    // change, the others three, so that when the first is done its worker
    // takes the third while the second is still in flight.
    auto delayed = [](int ms) { return json{{"commands", {{"0xA2", {{"delayMs", ms}}}}}}; };
    json cameras = json::array(), groups = json::array();
    for (const auto& [model, first] : {std::pair<std::string, int>{"QV-A", 0x10},
                                       {"QV-B", 0x30},
                                       {"QV-C", 0x50}}) {
        json camera = Camera(Mac(first), model + " 1", "203.0.113." + std::to_string(first), model);
        camera.update(delayed(1000));
        cameras.push_back(camera);
        json rest = delayed(3000);
        // The single camera is number 1, so the generated names go on from 2 and the twelfth is
        // "QV-A 12".
        rest["firstNumber"] = 2;
        groups.push_back(
            Group(11, Mac(first + 1), "203.0.113." + std::to_string(first + 1), model, rest));
    }
    Start({{"cameras", cameras}, {"generate", groups}});
    const std::string ns = lan->namespaceOf("f");
    // Sorting by hardware address puts the quick camera first, and --jobs 2 allows two cameras at
    // a time. The timing described above needs both.
    auto range = [](const std::string& model, const std::string& from) {
        return std::vector<std::string>{"set-network", "--range", from, "--model", model, "--sort",
                                        "mac", "--jobs", "2", "--user", "admin"};
    };

    // The three runs overlap on cameras and address ranges of their own, so the test takes about
    // as long as the slowest. Each range has 30 addresses for twelve cameras and cannot run short.
    Background once(ToolCommand(ns, range("QV-A", "192.0.2.100-192.0.2.129"), kCredentials));
    std::vector<std::string> twiceArgs = range("QV-B", "192.0.2.130-192.0.2.159");
    Background twice(ToolCommand(ns, twiceArgs, kCredentials));
    std::vector<std::string> termArgs = range("QV-C", "192.0.2.160-192.0.2.189");
    // --json holds the report back until the end, so --verbose is added to have something on
    // standard error to wait for.
    termArgs.insert(termArgs.end(), {"--json", "--verbose"});
    Background term(ToolCommand(ns, termArgs, kCredentials));

    // Once the first camera is done, Ctrl-C.
    const std::string onceOut = once.out.ReadUntil("changed address", std::chrono::seconds(30));
    once.process.Signal(SIGINT);
    const std::string twiceOut = twice.out.ReadUntil("changed address", std::chrono::seconds(30));
    twice.process.Signal(SIGINT);
    // The second signal waits for the notice of the first. Signals of one kind are not queued, so
    // two sent back to back could arrive as one.
    const std::string twiceErr =
        twice.err.ReadUntil("Again stops at once.", std::chrono::seconds(10));
    twice.process.Signal(SIGINT);
    // With --json nothing shows until the end: the first request after the
    // search is the sign.
    const std::string termErr = term.err.ReadUntil("Commit Data result", std::chrono::seconds(30));
    term.process.Signal(SIGTERM);

    EXPECT_EQ(once.process.Wait(std::chrono::seconds(30)), 7);
    const auto [onceAll, onceErr] = once.Rest(onceOut, "");
    EXPECT_NE(onceErr.find("SIGINT (Ctrl-C): no camera is started from now on; waiting for the"),
              std::string::npos)
        << onceErr;
    EXPECT_NE(onceErr.find("camfinder: stopped by SIGINT (Ctrl-C) after"), std::string::npos)
        << onceErr;
    // The match holds iterators into onceAll and no copies of its text, so it can be used only as
    // long as that string exists.
    const std::smatch summary = [&] {
        std::smatch match;
        std::regex_search(onceAll, match,
                          std::regex("(\\d+) changed, 0 failed, 0 unchanged\\. Stopped by SIGINT "
                                     "\\(Ctrl-C\\): (\\d+) not started\\."));
        return match;
    }();
    ASSERT_FALSE(summary.empty()) << onceAll;
    const int changed = std::stoi(summary[1]);
    EXPECT_GE(changed, 1);
    EXPECT_EQ(changed + std::stoi(summary[2]), 12);
    // By the timing above three cameras have been started when the first is done. The limit of 4
    // leaves room for one more before the signal takes effect; a run that ignored it would reach
    // 12.
    EXPECT_LE(changed, 4) << "cameras started after the signal";
    size_t sent = 0;
    // Compares camsim's log with the report camera by camera. A camera that received its change
    // must have a line and a commit, and one that did not must be listed as not started.
    for (int i = 0; i < 12; ++i) {
        const bool got = RequestsTo(Mac(0x10 + i), kSetBasic) > 0;
        sent += got;
        // Every camera that was sent its change is reported, and committed.
        if (got) {
            EXPECT_NE(onceAll.find("camera " + Mac(0x10 + i) + " (QV-A " + std::to_string(i + 1) +
                                   "): changed address"),
                      std::string::npos)
                << onceAll;
            EXPECT_EQ(RequestsTo(Mac(0x10 + i), kCommit), 1u);
        } else {
            EXPECT_NE(onceAll.find("camera " + Mac(0x10 + i) + " (QV-A " + std::to_string(i + 1) +
                                   "): not started"),
                      std::string::npos)
                << onceAll;
        }
    }
    EXPECT_EQ(sent, static_cast<size_t>(changed));

    // The second Ctrl-C: at once, naming the cameras in flight.
    EXPECT_EQ(twice.process.Wait(std::chrono::seconds(10)), 7);
    const auto [twiceAll, twiceErrAll] = twice.Rest(twiceOut, twiceErr);
    // One or two, depending on whether the freed worker had taken its next camera when the signal
    // came.
    EXPECT_TRUE(std::regex_search(twiceErr, std::regex("waiting for the [12] in flight \\(camera ")))
        << twiceErr;
    EXPECT_NE(twiceAll.find("): in flight when the run was stopped at once by SIGINT (Ctrl-C); "
                            "it may or may not have taken it"),
              std::string::npos)
        << twiceAll;
    EXPECT_NE(twiceAll.find("Stopped at once by a second SIGINT (Ctrl-C): "), std::string::npos)
        << twiceAll;

    EXPECT_EQ(term.process.Wait(std::chrono::seconds(30)), 7);
    const auto [termAll, termErrAll] = term.Rest("", termErr);
    // The report has to be complete JSON although the run was cut short.
    const json report = json::parse(termAll);
    EXPECT_EQ(report["interrupted"], true);
    EXPECT_EQ(report["stoppedBy"], "SIGTERM");
    EXPECT_EQ(report["changed"].get<int>() + report["notStarted"].get<int>(), 12) << termAll;
    // The same limit as for SIGINT seen from the other side: at most 4 of the 12 started leaves at
    // least 8.
    EXPECT_GE(report["notStarted"].get<int>(), 8) << termAll;
    for (const json& result : report["results"]) {
        if (result["outcome"] == "not-started") {
            EXPECT_EQ(RequestsTo(result["hardwareAddress"], kSetBasic), 0u) << result.dump();
        }
    }
}

// ---- A search that lost answers ----

TEST_F(BatchTool, AnswersTheSearchLostAreSaidWithAStatusOfTheirOwn)
{
    // A thousand cameras answer one search, far more than the small receive buffers set below can
    // hold at once.
    Start({{"generate", {Group(1000, "02:00:00:00:10:01", "198.51.100.1", "QV-L")}}});
    // Receive buffers of a few answers each, however many the search asks for.
    const ToolInput clamped{"",
                            {{"LD_PRELOAD", RECEIVE_BUFFER_CLAMP},
                             {"QVF_TEST_RECEIVE_BUFFER", "2048"},
                             {"ASAN_OPTIONS", "verify_asan_link_order=0"}}};
    auto listed = Launch({"search", "--json"}, clamped);
    auto every = Launch({"commit", "--all", "--dry-run", "--json"}, clamped);
    auto named = Launch({"info", Mac(0x99)}, clamped);

    const ProcessResult search = listed.get();
    // A status of its own for an incomplete list, which is printed all the same: some cameras, but
    // not the full thousand.
    EXPECT_EQ(search.status, 9) << search.err;
    const size_t found = Parse(search)["cameras"].size();
    EXPECT_GT(found, 0u);
    EXPECT_LT(found, 1000u);
    // The pattern wants a number that does not start with 0, so a message about 0 lost answers
    // would not pass.
    EXPECT_TRUE(std::regex_search(search.err,
                                  std::regex("The search lost [1-9][0-9]* answer\\(s\\) for want "
                                             "of receive buffer, even after asking again")))
        << search.err;

    const ProcessResult planned = every.get();
    EXPECT_EQ(planned.status, 9) << planned.err;
    EXPECT_GT(Parse(planned)["planned"].get<int>(), 0);

    // Not found, when its answer may have been among those lost, is not said.
    const ProcessResult missing = named.get();
    // No camera has this address. Without the losses that would be a plain "not found", but here
    // the camera might exist, so the status is 9 again.
    EXPECT_EQ(missing.status, 9) << missing.err;
    EXPECT_NE(missing.err.find("No camera with the hardware address " + Mac(0x99) +
                               " answered"),
              std::string::npos)
        << missing.err;
    EXPECT_NE(missing.err.find("The search lost"), std::string::npos) << missing.err;
}

// ---- The process itself ----

TEST_F(BatchTool, WatchEndsWithItsReaderAndSecretsStayOutOfCoreFiles)
{
    Start({{"cameras", {Camera(Mac(0x01), "Door", "192.0.2.51", "QV-1")}}});

    // head ends after one line, and the next write of watch meets a closed pipe. PIPESTATUS[0] is
    // the status of timeout, which passes on camfinder's own, or gives 124 if the 20 s ran out. It
    // needs bash, as plain sh has no PIPESTATUS.
    auto watch = std::async(std::launch::async, [&] {
        return lan->exec("f", "bash -c 'timeout 20 " + std::string(CAMFINDER_BINARY) +
                                  " watch --interval 1 | head -1; echo \"status ${PIPESTATUS[0]}\"'");
    });
    // While it waits for its password, the process is no one's to read: the
    // password file is a pipe that this test writes to.
    const std::string fifo = FilePath("password");
    // The order matters. Opening the pipe for writing returns once camfinder has it open for
    // reading, and the process is examined before the password is written, while it must still be
    // waiting. set +e comes before wait so that a failing status is printed too.
    const std::string guard =
        "set -e\n"
        "mkfifo -m 666 " + fifo + "\n"
        "setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(CAMFINDER_BINARY) +
        " check-auth 0 --user admin --password-file " + fifo + " &\n"
        "pid=$!\n"
        "exec 3>" + fifo + "\n"  // returns once camfinder opens the pipe to read
        "stat -c 'owner %u' /proc/$pid/status\n"
        "grep 'Max core file size' /proc/$pid/limits\n"
        "echo " + kPassword + " >&3\n"
        "exec 3>&-\n"
        "set +e\n"
        "wait $pid\n"
        "echo \"status $?\"\n";
    const ProcessResult guarded = lan->exec("f", guard);
    // camfinder runs as user 65534, so its files under /proc would normally belong to that user.
    // Linux gives them to root, owner 0, when a process has been marked as not dumpable.
    EXPECT_NE(guarded.out.find("owner 0\n"), std::string::npos) << guarded.out;
    // The two zeros are the soft and the hard limit. With the hard one at 0 an unprivileged
    // process cannot raise the soft one again.
    EXPECT_TRUE(std::regex_search(guarded.out, std::regex("Max core file size +0 +0 ")))
        << guarded.out;
    // The sign-in worked, so the protection did not get in the way of reading the password from
    // the pipe.
    EXPECT_NE(guarded.out.find("status 0"), std::string::npos) << guarded.out;

    const ProcessResult watched = watch.get();
    EXPECT_NE(watched.out.find("\"event\":\"appeared\""), std::string::npos) << watched.out;
    EXPECT_NE(watched.out.find("status 0"), std::string::npos)
        << "watch went on after its reader had gone: " << watched.out;
}

// A host on a /30 with the camera on the other address: no address is free.
TEST_F(BatchTool, NoFreeAddressHasAStatusOfItsOwn)
{
    Start({{"cameras", {Camera(Mac(0x01), "Door", "192.0.2.2", "QV-1")}}});
    ASSERT_EQ(lan->exec("f", "ip addr flush dev eth0 && ip addr add 192.0.2.1/30 dev eth0").status,
              0);
    const ProcessResult none = Run({"free-address", Mac(0x01)}, {});
    EXPECT_EQ(none.status, 8) << none.err;
    EXPECT_NE(none.err.find("suggesting an address failed: no free address on the network"),
              std::string::npos)
        << none.err;
}

}  // namespace
