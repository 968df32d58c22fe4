// A camera this host cannot reach, moved onto its network by the real
// wizard on the virtual LAN against camsim: by DHCP (dnsmasq on the LAN)
// and to a fixed address, each driven from the keyboard to the camera's
// page, with a screenshot of each new screen; and the failures on the way,
// each with its own sentence and a way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LANDAPPacket.h"
#include "VirtualLan.h"
#include "WizardRun.h"

using nlohmann::json;

namespace {

// The demo's camera fresh from the box, on another subnet, and the
// credentials it takes.
const char* const kBoxedMac = "00:00:5e:00:53:04";
const char* const kPassword = "demo-password";
const std::string kMoveTitle = "Move Fresh from the box to your network";

// Its configuration; after a commit it says it needs `restartMs`.
json BoxedCamera(int restartMs, const std::string& ip = "203.0.113.50")
{
    return {{"mac", kBoxedMac},
            {"model", "QV-100"},
            {"name", "Fresh from the box"},
            {"ip", ip},
            {"mask", "255.255.255.0"},
            {"gateway", ip == "203.0.113.50" ? "203.0.113.1" : "0.0.0.0"},
            {"dhcp", ip != "203.0.113.50"},
            {"user", "admin"},
            {"password", kPassword},
            {"replyByBroadcast", true},
            {"waitMs", {{"0xC0", restartMs}}}};
}

// A camera the host reaches, listed after the one fresh from the box.
json FrontDoor()
{
    return {{"mac", "00:00:5e:00:53:01"},
            {"model", "QV-100"},
            {"name", "Front door"},
            {"ip", "192.0.2.11"},
            {"password", "site-password"},
            {"faults", {{"discovery", {{"delayMs", 300}}}}}};
}

std::string Config(const json& cameras)
{
    return json{{"cameras", cameras}}.dump();
}

// A field of a screen report by its id: its value, or null.
json Field(const json& screen, const std::string& id)
{
    for (const json& field : screen.at("fields")) {
        if (field.at("id") == id) return field.at("value");
    }
    return nullptr;
}

bool OnPage(const json& screen, const std::string& page)
{
    return screen.at("page") == page;
}

// The gateway the finder's default route names, and the name server the
// wizard reads from its resolver configuration.
constexpr const char* kGateway = "192.0.2.254";
constexpr const char* kNameServer = "192.0.2.53";

// The wizard, reading a resolver configuration of the test's own, with the
// library's lines shown.
WizardOptions Options()
{
    WizardOptions options;
    options.resolverConfig = std::string("nameserver 127.0.0.53\nnameserver ") + kNameServer + "\n";
    options.environment = {"G_MESSAGES_DEBUG=QVFFinder"};
    return options;
}

// Base64 of `text`, its padding left off, as requests carry it.
std::string Base64(const std::string& text)
{
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        const size_t n = std::min<size_t>(3, text.size() - i);
        uint32_t chunk = 0;
        for (size_t j = 0; j < 3; ++j) chunk = chunk << 8 | (j < n ? uint8_t(text[i + j]) : 0);
        for (size_t j = 0; j <= n; ++j) out += kDigits[(chunk >> (18 - 6 * j)) & 63];
    }
    return out;
}

// The password went to the wizard in its one call and nowhere else: not
// into a page's location or anything the page showed, not into the
// wizard's output or the library's lines; neither as it is nor as the
// Base64 the requests carry.
void ExpectThePasswordNowhere(const WizardRun& wizard)
{
    const std::string base64 = Base64(kPassword);
    std::string seen = wizard.Output() + wizard.Errors();
    for (const std::string& url : wizard.OpenedURLs()) seen += url + "\n";
    for (const json& screen : wizard.Reports("screen")) seen += screen.dump() + "\n";
    EXPECT_EQ(seen.find(kPassword), std::string::npos);
    EXPECT_EQ(seen.find(base64), std::string::npos);
}

class MoveFlow : public ::testing::Test {
protected:
    // From the first page to the choice of address, from the keyboard: the
    // camera fresh from the box is listed with its reason, moved with its
    // credentials. Returns the choice's screen.
    json ToTheChoice(const WizardRun& wizard, const Person& person, const std::string& shotPrefix)
    {
        person.FindWindow();
        wizard.WaitForScreen(
            "is the welcome page",
            [](const json& s) { return OnPage(s, "1_Install.html") && FocusedButton(s) == "Next"; }, 20s);
        person.Keys({"Return"});
        wizard.WaitForScreen("is the search page", [](const json& s) {
            return OnPage(s, "2_Search.html") && Field(s, "model") == "QV-100";
        });
        person.Keys({"Return"});  // search for the model proposed

        const json found = wizard.WaitForScreen(
            "lists two cameras", [](const json& s) { return s.at("cameras").size() == 2; }, 20s);
        if (!found.is_object()) return nullptr;
        EXPECT_EQ(found.at("cameras")[0], (json{{"name", "Fresh from the box"},
                                                {"title", "Fresh from the box"},
                                                {"ip", "203.0.113.50"},
                                                {"reason", "on another network: 203.0.113.50"},
                                                {"factory", false},
                                                {"action", "Move to my network"}}));
        EXPECT_EQ(found.at("cameras")[1].at("action"), "Open web page");
        EXPECT_EQ(found.at("cameras")[1].at("reason"), "");
        EXPECT_EQ(FocusedButton(found), "Move to my network");
        person.Shot(shotPrefix + "-another-network");

        person.Keys({"Return"});
        const json signIn = wizard.WaitForScreen("asks for the credentials", [](const json& s) {
            return OnPage(s, "2_Move.html") && Shows(s, kMoveTitle) && !s.at("fields").empty() &&
                   s.at("fields")[0].at("focused") == true;
        });
        EXPECT_TRUE(Shows(signIn,
                          "Fresh from the box is on another network: 203.0.113.50. The wizard can give "
                          "it an address on this computer's network."))
            << signIn.dump(2);
        EXPECT_EQ(Buttons(signIn),
                  (std::vector<std::string>{"About", "Continue", "Back to the camera list", "Cancel"}));
        person.Shot(shotPrefix + "-sign-in");
        person.Type("admin");
        person.Keys({"Tab"});
        person.Type(kPassword);
        person.Keys({"Return"});

        return wizard.WaitForScreen(
            "offers the choice of address",
            [](const json& s) { return Shows(s, "How should the camera get its address?"); }, 20s);
    }

    // After the choice: the restart, the camera found at `address`, and its
    // page opened from the keyboard.
    void ToItsPage(const WizardRun& wizard, const Person& person, const std::string& address,
                   const std::string& shotPrefix)
    {
        wizard.WaitForScreen("shows the camera's restart", [](const json& s) {
            return Shows(s, "The camera is restarting with its new settings…");
        });
        person.Shot(shotPrefix + "-restarting");
        const json moved = wizard.WaitForScreen(
            "shows the camera on this network",
            [](const json& s) { return Shows(s, "Fresh from the box is on your network"); }, 20s);
        EXPECT_TRUE(Shows(moved, "It answers at " + address + " now.")) << moved.dump(2);
        EXPECT_TRUE(Shows(moved, "Fresh from the box has moved")) << moved.dump(2);
        EXPECT_EQ(FocusedButton(moved), "Open web page");
        // Nothing is left to cancel; the list is one way on.
        EXPECT_EQ(Buttons(moved),
                  (std::vector<std::string>{"About", "Open web page", "Back to the camera list", "Finish"}));
        person.Shot(shotPrefix + "-on-your-network");

        person.Keys({"Return"});
        EXPECT_EQ(wizard.WaitForURL("http://192.0.2."), "http://" + address + "/");
        wizard.WaitForScreen("says the page opened", [](const json& s) {
            return Shows(s, "Opened in your browser") && FocusedButton(s) == "Finish";
        });
        EXPECT_EQ(wizard.BrowserURLs(), std::vector<std::string>{"http://" + address + "/"});
    }
};

// The choice's fixed address: the free one after the finder's own, with the
// adapter's mask and gateway and the resolver's name server; the button to
// move the camera has the focus.
void ExpectTheProposedAddress(const json& choice)
{
    EXPECT_EQ(Field(choice, "address"), "192.0.2.2");
    EXPECT_EQ(Field(choice, "mask"), "255.255.255.0");
    EXPECT_EQ(Field(choice, "gateway"), kGateway);
    EXPECT_EQ(Field(choice, "dns"), kNameServer);
    EXPECT_EQ(FocusedButton(choice), "Move camera");
}

// The datagrams camsim on `host` received with `command`, once there is one.
std::vector<LoggedDatagram> WaitForCommand(const VirtualLan& lan, int host, uint16_t command)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
        std::vector<LoggedDatagram> matching;
        for (LoggedDatagram& datagram : lan.cameraLog(host)) {
            if (datagram.header().isRequest() && datagram.header().command() == command)
                matching.push_back(std::move(datagram));
        }
        if (!matching.empty()) return matching;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    ADD_FAILURE() << "camsim on c" << host << " got no command " << command;
    return {};
}

// How many datagrams with `command` camsim on `host` has received so far.
size_t CommandCount(const VirtualLan& lan, int host, uint16_t command)
{
    size_t count = 0;
    for (const LoggedDatagram& datagram : lan.cameraLog(host))
        count += datagram.header().isRequest() && datagram.header().command() == command;
    return count;
}

// The basic settings a 0xA2 request carried, past its credentials.
_LANDAP_Basic_Set BasicSettings(const LoggedDatagram& request)
{
    const std::vector<uint8_t> data = request.header().body(LANDAP_AUTH_FIELD_SIZE);
    _LANDAP_Basic_Set settings = {};
    std::memcpy(&settings, data.data(), std::min(data.size(), sizeof settings));
    return settings;
}

std::string Dotted(const InAddr4& address)
{
    const uint8_t* b = address.bytes;
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

TEST_F(MoveFlow, ByDhcpThenItsPageOpensFromTheKeyboard)
{
    VirtualLan lan(2);
    ASSERT_EQ(lan.exec("f", std::string("ip route replace default via ") + kGateway + " dev eth0").status, 0);
    // dnsmasq on c2 keeps 192.0.2.120 for the camera.
    const ScratchFolder dhcp("wizard-dnsmasq");
    const ProcessResult dnsmasq =
        lan.exec("c2",
                 "dnsmasq --conf-file=/dev/null --port=0 --interface=eth0 --bind-interfaces "
                 "--dhcp-range=192.0.2.100,192.0.2.150,255.255.255.0 --dhcp-host=" +
                     std::string(kBoxedMac) + ",192.0.2.120 --dhcp-leasefile=" + dhcp.Path() +
                     "/leases --pid-file=" + dhcp.Path() + "/pid");
    ASSERT_EQ(dnsmasq.status, 0) << dnsmasq.out;
    lan.startCamsim(1, Config(json::array({FrontDoor()})));
    lan.startCamsim(2, Config(json::array({BoxedCamera(3000)})));
    RealPages pages;
    WizardRun wizard(lan, pages.Folder(), Options());
    const Person person(wizard);

    const json choice = ToTheChoice(wizard, person, "move-dhcp-1");
    ASSERT_TRUE(choice.is_object());
    EXPECT_EQ(Field(choice, "how-dhcp"), true);
    EXPECT_TRUE(Shows(choice, "The DHCP server at 192.0.2.12 gives the camera an address."))
        << choice.dump(2);
    // The fixed address is there too, proposed, for who wants it.
    ExpectTheProposedAddress(choice);
    person.Shot("move-dhcp-2-choice");

    // The arrows move between the two options, and the focus stays on
    // them: Return would not start the move unasked.
    const auto option = [&](const std::string& checked) {
        return wizard.WaitForScreen("has " + checked + " chosen and focused", [&](const json& s) {
            for (const json& field : s.at("fields")) {
                if (field.at("id") == checked) return field.at("value") == true && field.at("focused") == true;
            }
            return false;
        });
    };
    person.Keys({"shift+Tab"});
    option("how-dhcp");
    person.Keys({"Down"});
    const json fixed = option("how-fixed");
    for (const json& field : fixed.at("fields")) {
        if (field.at("id") == "address") {
            EXPECT_EQ(field.at("disabled"), false) << "the fixed address can be typed";
        }
    }
    person.Keys({"Up"});
    option("how-dhcp");
    EXPECT_EQ(CommandCount(lan, 2, LANDAP_CMD_SET_BASIC), 0u) << "nothing sent yet";
    person.Keys({"Tab"});
    wizard.WaitForScreen("has Move camera focused", [](const json& s) { return FocusedButton(s) == "Move camera"; });
    person.Keys({"Return"});

    // The wizard sent the camera its settings with DHCP on, then the commit;
    // camsim has no DHCP client, so the test plays the camera's restart with
    // the lease dnsmasq keeps for it.
    WaitForCommand(lan, 2, LANDAP_CMD_COMMIT);
    const std::vector<LoggedDatagram> sets = WaitForCommand(lan, 2, LANDAP_CMD_SET_BASIC);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(BasicSettings(sets[0]).dhcpEnabled, 1);
    lan.stopCamsim(2);
    lan.startCamsim(2, Config(json::array({BoxedCamera(3000, "192.0.2.120")})));

    ToItsPage(wizard, person, "192.0.2.120", "move-dhcp-3");
    ExpectThePasswordNowhere(wizard);
}

TEST_F(MoveFlow, ToAFixedAddressThenItsPageOpensFromTheKeyboard)
{
    VirtualLan lan(1);
    ASSERT_EQ(lan.exec("f", std::string("ip route replace default via ") + kGateway + " dev eth0").status, 0);
    lan.startCamsim(1, Config(json::array({BoxedCamera(2000), FrontDoor()})));
    RealPages pages;
    WizardRun wizard(lan, pages.Folder(), Options());
    const Person person(wizard);

    const json choice = ToTheChoice(wizard, person, "move-fixed-1");
    ASSERT_TRUE(choice.is_object());
    // No DHCP server answered: only the fixed address, proposed.
    EXPECT_TRUE(Shows(choice,
                      "No DHCP server answered on your network. Proposed: a free address on this "
                      "computer's network."))
        << choice.dump(2);
    EXPECT_EQ(Field(choice, "how-dhcp"), nullptr);
    EXPECT_EQ(Field(choice, "how-fixed"), true);
    ExpectTheProposedAddress(choice);
    person.Shot("move-fixed-2-choice");
    person.Keys({"Return"});

    const std::vector<LoggedDatagram> sets = WaitForCommand(lan, 1, LANDAP_CMD_SET_BASIC);
    ASSERT_EQ(sets.size(), 1u);
    const _LANDAP_Basic_Set sent = BasicSettings(sets[0]);
    EXPECT_EQ(sent.dhcpEnabled, 0);
    EXPECT_EQ(Dotted(sent.ipAddress), "192.0.2.2");
    EXPECT_EQ(Dotted(sent.subnetMask), "255.255.255.0");
    EXPECT_EQ(Dotted(sent.gateway), kGateway);
    EXPECT_EQ(Dotted(sent.dns1), kNameServer);
    EXPECT_EQ(Dotted(sent.dns2), "0.0.0.0");
    EXPECT_EQ(std::string(sent.cameraName), "Fresh from the box");

    ToItsPage(wizard, person, "192.0.2.2", "move-fixed-3");
    ExpectThePasswordNowhere(wizard);
}

// Two cameras still on their factory password, one this host reaches and
// one fresh from the box elsewhere: each is marked in the list and gets a
// password of the user's choice, typed twice, before its web page opens or
// its move goes on. The passwords reach the cameras and nothing else.
// Cancel during the boxed camera's restart says where it comes back, and
// so does the terminal once the wizard has closed.
TEST(FactoryPassword, IsReplacedByOneOfTheUsersBeforeTheWizardGoesOn)
{
    VirtualLan lan(1);
    json porch = FrontDoor();
    porch["name"] = "Porch";
    porch["password"] = "";
    // A restart long enough to be cancelled during, however busy the machine.
    json boxed = BoxedCamera(30000);
    boxed["password"] = "";
    lan.startCamsim(1, Config(json::array({boxed, porch})));
    RealPages pages;
    WizardRun wizard(lan, pages.Folder(), Options());
    const Person person(wizard);
    person.FindWindow();
    const std::string porchPassword = "Porch-Secret-1";
    const std::string boxedPassword = "Boxed-Secret-9";

    const auto listed = [&](bool porchOnFactory) {
        return wizard.WaitForScreen("lists both, marked", [&](const json& s) {
            const json& cameras = s.at("cameras");
            return cameras.size() == 2 && cameras[0].at("factory") == true &&
                   cameras[1].at("factory") == porchOnFactory;
        }, 20s);
    };
    const auto choosePassword = [&](const std::string& password, const std::string& then) {
        const json page = wizard.WaitForScreen("asks for a password", [](const json& s) {
            return OnPage(s, "2_Password.html") && s.at("focus").at("on") == "#new-password";
        });
        EXPECT_EQ(page.at("query").get<std::string>().find(password), std::string::npos);
        // Too short, then two that differ, then the one.
        for (const auto& [first, second, error] :
             std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"abc", "abc", "Use at least 8 characters."},
                 {password, password + "x", "The two passwords differ. Type the same one twice."}}) {
            person.Type(first);
            person.Keys({"Tab"});
            person.Type(second);
            person.Keys({"Return"});
            wizard.WaitForScreen("says " + error, [&](const json& s) {
                return Shows(s, error) && s.at("focus").at("on") == "#new-password";
            });
        }
        person.Shot("first-password-" + then);
        person.Type(password);
        person.Keys({"Tab"});
        person.Type(password);
        person.Keys({"Return"});
    };

    wizard.WaitForScreen("is the welcome page", [](const json& s) { return FocusedButton(s) == "Next"; }, 20s);
    person.Keys({"Return"});
    wizard.WaitForScreen("is the search page", [](const json& s) { return Field(s, "model") == "QV-100"; });
    person.Keys({"Return"});
    listed(true);
    person.Shot("first-password-marked");

    // Porch: its password, then its page.
    person.Keys({"Tab", "Return"});
    choosePassword(porchPassword, "open");
    EXPECT_EQ(wizard.WaitForURL("http://192.0.2."), "http://192.0.2.11/");
    const json done = wizard.WaitForScreen("says the password is set", [](const json& s) {
        return Shows(s, "Opened in your browser") && FocusedButton(s) == "Finish";
    });
    EXPECT_TRUE(Shows(done, "Keep the password somewhere safe: the camera asks for it from now on.")) << done.dump(2);
    const std::vector<LoggedDatagram> changes = WaitForCommand(lan, 1, LANDAP_CMD_CHANGE_ADMIN);
    ASSERT_EQ(changes.size(), 1u);

    // Back in the list, Porch is on a password of its own.
    person.Keys({"shift+Tab", "Return"});
    wizard.WaitForScreen("is the search page", [](const json& s) { return OnPage(s, "2_Search.html"); });
    person.Keys({"Return"});
    listed(false);

    // The boxed camera: its password, then its move with no sign-in.
    person.Keys({"Return"});
    choosePassword(boxedPassword, "move");
    const json choice = wizard.WaitForScreen(
        "offers the choice of address",
        [](const json& s) { return Shows(s, "How should the camera get its address?"); },
        20s);
    EXPECT_TRUE(OnPage(choice, "2_Move.html"));
    person.Keys({"Return"});  // the fixed address proposed
    wizard.WaitForScreen("shows the camera's restart", [](const json& s) {
        return Shows(s, "The camera is restarting with its new settings…");
    });
    // Tab on to Cancel, each step once the page has shown where the focus went.
    json screen = wizard.Reports("screen").back();
    for (int i = 0; i < 8 && FocusedButton(screen) != "Cancel"; ++i) {
        const json before = screen.at("focus");
        person.Keys({"Tab"});
        screen = wizard.WaitForScreen("moves the focus on", [&](const json& s) { return s.at("focus") != before; });
        if (!screen.is_object()) return;
    }
    ASSERT_EQ(FocusedButton(screen), "Cancel");
    person.Keys({"Return"});
    const json leaving = wizard.WaitForScreen("asks whether to close", [](const json& s) {
        return Shows(s, "Close the wizard?") && FocusedButton(s) == "Keep waiting";
    });
    EXPECT_TRUE(Shows(leaving, "Fresh from the box keeps its new settings whatever the wizard does. Its new settings "
                               "are saved: it comes back at 192.0.2.2."))
        << leaving.dump(2);
    person.Shot("move-restarting-cancel");
    person.Keys({"Tab", "Return"});  // Close the wizard
    EXPECT_EQ(wizard.WaitForExit(5s), 0);
    EXPECT_NE(wizard.Errors().find("orvane-wizard: Fresh from the box was restarting with its new settings: it comes "
                                   "back at 192.0.2.2."),
              std::string::npos)
        << wizard.Errors();

    // Each camera got its own password, and nothing else did.
    std::string seen = wizard.Output() + wizard.Errors();
    for (const std::string& url : wizard.OpenedURLs()) seen += url + "\n";
    for (const json& screen : wizard.Reports("screen")) seen += screen.dump() + "\n";
    for (const std::string& password : {porchPassword, boxedPassword}) {
        EXPECT_EQ(seen.find(password), std::string::npos) << password;
        EXPECT_EQ(seen.find(Base64(password)), std::string::npos) << password;
    }
    size_t carried = 0;
    for (const LoggedDatagram& change : WaitForCommand(lan, 1, LANDAP_CMD_CHANGE_ADMIN)) {
        const std::string bytes(change.bytes.begin(), change.bytes.end());
        carried += bytes.find(Base64(porchPassword)) != std::string::npos ||
                   bytes.find(Base64(boxedPassword)) != std::string::npos;
    }
    EXPECT_EQ(carried, 2u);
}

// The move's calls, with values they do not take, reach no camera and get
// no answer; the one good call gets its one answer.
TEST(MoveBridge, CallsWithValuesTheyDoNotTakeReachNoCamera)
{
    VirtualLan lan(1);
    lan.startCamsim(1, Config(json::array({BoxedCamera(0)})));
    TestPages pages(std::string("const password = ") + json(kPassword).dump() + ";\n" + R"js(
        const mac = "00005E005304";
        const answers = [];
        for (const name of ["CompleteVerify", "CompleteProbe", "CompleteMove", "CompleteFind"])
          window[name] = (...args) => {
            answers.push([name, ...args]);
            if (name === "CompleteVerify" && args[0] === "ok") report("answers", answers);
          };
        CompleteSearch = () => {
          FinderObj.VerifyCamera_User_Password_(mac, "admin", 42);
          FinderObj.VerifyCamera_User_Password_(mac, "u".repeat(49), password);
          FinderObj.VerifyCamera_User_Password_(mac, "admin", password.repeat(5));
          FinderObj.VerifyCamera_User_Password_("00:00:5E:00:53:04", "admin", password);
          FinderObj.VerifyCamera_User_Password_(mac, "admin");
          FinderObj.ProbeNetwork_({});
          FinderObj.MoveCameraByDHCP_(mac + "00");
          FinderObj.MoveCamera_Address_Mask_Gateway_DNS_(mac, "192.0.2.20", "255.255.255.0", "", "x".repeat(16));
          FinderObj.MoveCamera_Address_Mask_Gateway_DNS_(mac, "192.0.2.20", "255.255.255.0");
          FinderObj.FindCamera_(12);
          FinderObj.VerifyCamera_User_Password_(mac, "admin", password);
        };
        window.addEventListener("load", () => startSearch("QV-100"));)js");
    WizardRun wizard(lan, pages.Folder());
    EXPECT_EQ(wizard.WaitForReport("answers", 20s), json::array({json::array({"CompleteVerify", "ok"})}));
    // Besides the wizard's own check of the factory credentials after the
    // search, the one good call's credentials alone reached the camera.
    const std::string password = Base64(kPassword);
    size_t sentToTheCamera = 0;
    for (const LoggedDatagram& datagram : lan.cameraLog(1)) {
        const uint16_t command = datagram.header().command();
        EXPECT_TRUE(command == LANDAP_CMD_DEVICE_INFO || command == LANDAP_CMD_VERIFY_AUTH) << command;
        const std::string bytes(datagram.bytes.begin(), datagram.bytes.end());
        sentToTheCamera += command == LANDAP_CMD_VERIFY_AUTH && bytes.find(password) != std::string::npos;
    }
    EXPECT_EQ(sentToTheCamera, 1u);
}

// ---- Failures ------------------------------------------------------------------

struct FailureCase {
    const char* what;
    json camera;                         // the camera fresh from the box, as camsim plays it
    std::vector<std::string> passwords;  // tried in turn
    std::string address;                 // a fixed address to ask for, if any
    std::string heading;                 // what the screen then shows
    std::string sentence;
    std::vector<std::string> buttons;
    std::string focus;  // the button, or the field
    std::chrono::seconds patience = 60s;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.what;
}

// The real pages, moved along by script in place of a person: the search,
// then the camera's move button, then each password in turn, then the
// address if there is one.
std::string FailureScenario(const FailureCase& c)
{
    return "const plan = " + json{{"passwords", c.passwords}, {"address", c.address}}.dump() + ";\n" + R"js(
function when(ready, then) {
  const timer = setInterval(() => { if (ready()) { clearInterval(timer); then(); } }, 100);
}
document.addEventListener("DOMContentLoaded", () => {
  if (location.pathname.endsWith("2_Search.html")) {
    element("search").click();
    when(() => document.querySelector("li.camera .open"), () => document.querySelector("li.camera .open").click());
  }
  if (!location.pathname.endsWith("2_Move.html")) return;
  let tried = 0;
  const signIn = () => {
    element("user").value = "admin";
    element("password").value = plan.passwords[tried++];
    element("sign-in-button").click();
  };
  const again = () => {
    if (tried >= plan.passwords.length) return;
    when(() => !element("sign-in").hidden && !element("sign-in-error").hidden, () => { signIn(); again(); });
  };
  signIn();
  again();
  if (plan.address) {
    when(() => !element("choice").hidden, () => {
      element("how-fixed").click();
      element("address").value = plan.address;
      element("move-button").click();
    });
  }
});
)js";
}

// Runs the case and checks the screen it ends on.
void FailsAsTheCaseSays(const FailureCase& c)
{
    VirtualLan lan(1);
    lan.startCamsim(1, Config(json::array({c.camera})));
    RealPages pages(FailureScenario(c), "2_Search.html");
    WizardRun wizard(lan, pages.Folder(), Options());
    const Person person(wizard);

    const json screen = wizard.WaitForScreen(
        "says " + c.sentence, [&](const json& s) { return OnPage(s, "2_Move.html") && Shows(s, c.sentence); },
        c.patience);
    ASSERT_TRUE(screen.is_object());
    if (!c.heading.empty()) {
        EXPECT_TRUE(Shows(screen, c.heading)) << screen.dump(2);
    }
    EXPECT_EQ(Buttons(screen), c.buttons);
    const json focusedField = [&] {
        for (const json& field : screen.at("fields")) {
            if (field.at("focused") == true) return field.at("id");
        }
        return json(FocusedButton(screen));
    }();
    EXPECT_EQ(focusedField, c.focus);
    person.Shot(std::string("move-failed-") + c.what);
    EXPECT_EQ(wizard.BrowserURLs(), std::vector<std::string>{});
}

class MoveFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MoveFailure, SaysWhatWentWrongAndOffersAWayBack)
{
    FailsAsTheCaseSays(GetParam());
}

json WithFaults(json camera, const json& fields)
{
    camera.merge_patch(fields);
    return camera;
}

const std::vector<std::string> kSignInButtons = {"About", "Continue", "Back to the camera list", "Cancel"};
const std::vector<std::string> kChoiceButtons = {"About", "Move camera", "Back to the camera list", "Cancel"};
const std::vector<std::string> kFailedButtons = {"About", "Try again", "Back to the camera list", "Cancel"};

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveFailure,
    ::testing::Values(
        FailureCase{"wrong_credentials",
                    BoxedCamera(0),
                    {"not-the-password"},
                    "",
                    kMoveTitle,
                    "The camera did not accept this user name and password.",
                    kSignInButtons,
                    "password"},
        // The first refusal locks it; the right password comes too late.
        FailureCase{"locked",
                    WithFaults(BoxedCamera(0), {{"lockAfter", 1}}),
                    {"not-the-password", kPassword},
                    "",
                    "The camera is locked",
                    "The camera refuses sign-ins after too many wrong passwords. Restart it to unlock it, then try "
                    "again.",
                    kFailedButtons,
                    "Try again"},
        // camsim's own host holds 192.0.2.11.
        FailureCase{"address_taken",
                    BoxedCamera(0),
                    {kPassword},
                    "192.0.2.11",
                    "",
                    "Another device on your network already uses this address. Choose another one.",
                    kChoiceButtons,
                    "address"}),
    [](const auto& info) { return std::string(info.param.what); });

// The library gives up on a silent camera after its eight tries, which
// take about forty seconds: once for the wizard's check of its factory
// credentials after the search, once for the sign-in.
TEST(MoveFailureOfASilentCamera, SaysItDidNotAnswerAndOffersAWayBack)
{
    FailsAsTheCaseSays(
        FailureCase{"no_answer",
                    WithFaults(BoxedCamera(0), {{"commands", {{"0xA3", {{"silent", true}}}}}}),
                    {kPassword},
                    "",
                    "No answer from the camera",
                    "The camera did not answer. Check that it is still switched on and connected, then try again.",
                    kFailedButtons,
                    "Try again",
                    110s});
}

}  // namespace
