// The steps of moving a camera onto this host's network, against a fake
// finder: what each step asks of the library, what it sends the camera, and
// the one answer the page gets for each outcome.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FakeFinder.h"
#include "PageCallPrinter.h"
#include "core/CameraMover.h"

namespace {

using Calls = std::vector<std::string>;

// Camera 0 of the fake network, fresh from the box on another network.
const std::string kMac = "020000000001";

// Fixture for the mover tests: a scripted fake stands in for the camera library, and tests compare
// the mover's PageCall answers and the fake's call list as exact values. An extra, missing or
// reordered library call therefore fails a test even when the answer is right.
class Move : public ::testing::Test {
protected:
    // Use passes the shared handle by reference, so the finder created here is the one the mover
    // works with later. Creating it leaves no entry in finder.calls, so a test can compare that
    // list from its first entry.
    Move()
    {
        // The position in this list decides the MAC: the first camera answers to 020000000001 and
        // the second to 020000000002.
        finder.cameras = {{"QV-100", "Porch", true, "203.0.113.50"}, {"QV-100", "Door"}};
        // The search the page's list came from.
        shared.Use([](CameraFinder& library, QVFFinderHandle& hFinder) { hFinder = library.CreateFinder(); });
    }

    // Declaration order matters for these three: shared is built from finder and mover from
    // shared, and members are constructed from top to bottom and destroyed in reverse.
    FakeFinder finder;
    SharedFinder shared{finder};
    // The function supplies the name server address that ProbeNetwork offers as its last argument.
    CameraMover mover{shared, [] { return std::string("198.51.100.53"); }};

    // The parameters are taken by value because the mover needs named strings it can empty; a
    // literal could not be passed to it directly.
    PageCall Verify(std::string user, std::string password) { return mover.Verify(kMac, user, password); }
    // The expected answer of both move methods. The wait travels as text and is "0" for a refusal
    // as well as for a commit that asks for no wait.
    PageCall Moved(const std::string& result, const std::string& waitMs = "0")
    {
        return {"CompleteMove", {result, waitMs}};
    }
};

// One library result and the word the page gets for it. The text in what becomes the end of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct VerifyCase {
    const char* what;
    int verifyResult;
    const char* result;
};

class VerifyMove : public Move, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyMove, EachResultItsOwnAnswer)
{
    finder.verifyResult = GetParam().verifyResult;
    EXPECT_EQ(Verify("admin", "s3cret"), (PageCall{"CompleteVerify", {GetParam().result}}));
    Calls expected = {"auth admin s3cret", "verify"};
    // Refused credentials do not stay with the camera.
    if (GetParam().verifyResult != QVF_OK) expected.push_back("auth (none) (none)");
    // The credentials are set before the camera is asked, because the verify call carries none
    // itself. A refusal adds a third call that clears them, while accepted ones stay for the later
    // steps.
    EXPECT_EQ(finder.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, VerifyMove,
                         ::testing::Values(VerifyCase{"accepted", QVF_OK, "ok"},
                                           VerifyCase{"refused", QVF_ERR_AUTH, "wrong-credentials"},
                                           VerifyCase{"locked", QVF_ERR_AUTH_LOCKED, "locked"},
                                           VerifyCase{"no_answer", QVF_ERR_FAILED, "no-answer"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Move, VerifyWipesTheCredentialsItWasGiven)
{
    std::string user = "admin", password = "s3cret";
    mover.Verify(kMac, user, password);
    EXPECT_EQ(user, "");
    EXPECT_EQ(password, "");
}

TEST_F(Move, CameraNotInTheListIsNamedSoAndNothingIsAsked)
{
    std::string user = "admin", password = "s3cret";
    EXPECT_EQ(mover.Verify("0200000000FF", user, password), (PageCall{"CompleteVerify", {"no-camera"}}));
    // The password is wiped even when the MAC is unknown, so an early return must not skip the
    // wiping.
    EXPECT_EQ(password, "");
    EXPECT_EQ(mover.ProbeNetwork("0200000000FF").args.at(0), "no-camera");
    EXPECT_EQ(mover.MoveByDHCP("0200000000FF"), Moved("no-camera"));
    EXPECT_TRUE(finder.calls.empty());
}

TEST_F(Move, ProbeOffersTheDhcpServerTheFreeAddressAndTheAdaptersSettings)
{
    finder.dhcpServer = "198.51.100.254";
    finder.freeAddress = "198.51.100.201";
    // The arguments after the result are the DHCP server, the free address, the mask, the gateway
    // and the name server. Mask and gateway are taken from the host's adapter.
    EXPECT_EQ(
        mover.ProbeNetwork(kMac),
        (PageCall{"CompleteProbe",
                  {"ok", "198.51.100.254", "198.51.100.201", "255.255.255.0", "198.51.100.254", "198.51.100.53"}}));
    // Finding neither a DHCP server nor a free address is still "ok"; the page gets empty strings
    // in their places and the other values stay where they were.
    finder.dhcpServer.clear();
    finder.freeAddress.clear();
    finder.adapter = FakeAdapter("eth1", "198.51.100.200", "255.255.0.0", "");
    EXPECT_EQ(mover.ProbeNetwork(kMac),
              (PageCall{"CompleteProbe", {"ok", "", "", "255.255.0.0", "", "198.51.100.53"}}));
}

TEST_F(Move, ByDhcpSendsTheCameraItsOwnSettingsWithDhcpOn)
{
    finder.commitWaitMs = 20000;
    finder.dhcpLease = "198.51.100.120";
    EXPECT_EQ(mover.MoveByDHCP(kMac), Moved("ok", "20000"));
    // There is no address check here, unlike a move to a fixed address, since the DHCP server
    // picks the address.
    EXPECT_EQ(finder.calls, (Calls{"set", "commit"}));
    ASSERT_EQ(finder.sent.size(), 1u);
    // What goes out is the camera's own record with DHCP switched on: the old static address, the
    // name and the web port go back unchanged.
    const _QVFCamInfo& sent = finder.sent[0];
    EXPECT_EQ(sent.dhcpEnabled, 1u);
    EXPECT_STREQ(sent.ipAddress, "203.0.113.50");
    EXPECT_STREQ(sent.cameraName, "Porch");
    EXPECT_EQ(sent.webPort, 80);
}

TEST_F(Move, ToAFixedAddressSendsThePlanAndClearsTheOldSecondNameServer)
{
    EXPECT_EQ(mover.MoveToAddress(kMac, {"198.51.100.20", "255.255.255.0", "198.51.100.254", "198.51.100.53"}),
              Moved("ok"));
    // The address is checked before anything is set, so a plan for an occupied address stops while
    // the camera still has its old settings.
    EXPECT_EQ(finder.calls, (Calls{"check 198.51.100.20", "set", "commit"}));
    ASSERT_EQ(finder.sent.size(), 1u);
    const _QVFCamInfo& sent = finder.sent[0];
    EXPECT_EQ(sent.dhcpEnabled, 0u);
    EXPECT_STREQ(sent.ipAddress, "198.51.100.20");
    EXPECT_STREQ(sent.subnetMask, "255.255.255.0");
    EXPECT_STREQ(sent.gateway, "198.51.100.254");
    EXPECT_STREQ(sent.dns1, "198.51.100.53");
    // The plan has only one name server, so the second is zeroed rather than left pointing at a
    // server of the old network.
    EXPECT_STREQ(sent.dns2, "0.0.0.0");
    EXPECT_STREQ(sent.cameraName, "Porch");
}

TEST_F(Move, FixedAddressLeftWithoutGatewayOrNameServerSendsZeros)
{
    // An empty gateway or name server is allowed in a plan and is written as 0.0.0.0.
    EXPECT_EQ(mover.MoveToAddress(kMac, {"198.51.100.20", "255.255.255.0", "", ""}), Moved("ok"));
    ASSERT_EQ(finder.sent.size(), 1u);
    EXPECT_STREQ(finder.sent[0].gateway, "0.0.0.0");
    EXPECT_STREQ(finder.sent[0].dns1, "0.0.0.0");
}

// A plan the mover must refuse, with what the fake says about who holds its address.
struct RefusedPlanCase {
    const char* what;
    AddressPlan plan;
    int holder;  // of the plan's address
    const char* result;
};

class RefusedPlan : public Move, public ::testing::WithParamInterface<RefusedPlanCase> {};

TEST_P(RefusedPlan, NothingIsSent)
{
    finder.holders[GetParam().plan.address] = GetParam().holder;
    EXPECT_EQ(mover.MoveToAddress(kMac, GetParam().plan), Moved(GetParam().result));
    EXPECT_TRUE(finder.sent.empty());
}

// The adapter is 198.51.100.200/24.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, RefusedPlan, ::testing::Values(
    RefusedPlanCase{"held_by_a_camera", {"198.51.100.2", "255.255.255.0", "", ""}, QVF_ADDRESS_CAMERA, "address-taken"},
    RefusedPlanCase{"held_by_a_host", {"198.51.100.9", "255.255.255.0", "", ""}, QVF_ADDRESS_HOST, "address-taken"},
    RefusedPlanCase{"the_hosts_own", {"198.51.100.200", "255.255.255.0", "", ""}, QVF_ADDRESS_FREE, "address-taken"},
    RefusedPlanCase{"another_network", {"203.0.113.51", "255.255.255.0", "", ""}, QVF_ADDRESS_FREE,
                    "not-on-host-network"},
    RefusedPlanCase{"bad_mask", {"198.51.100.20", "255.0.255.0", "", ""}, QVF_ADDRESS_FREE, "bad-mask"},
    RefusedPlanCase{"bad_gateway", {"198.51.100.20", "255.255.255.0", "203.0.113.1", ""}, QVF_ADDRESS_FREE,
                    "bad-gateway"},
    RefusedPlanCase{"bad_dns", {"198.51.100.20", "255.255.255.0", "", "127.0.0.53"}, QVF_ADDRESS_FREE, "bad-dns"}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

TEST_F(Move, EachFailureOfTheSendItsOwnAnswer)
{
    const AddressPlan plan = {"198.51.100.20", "255.255.255.0", "", ""};
    // The steps fail one after another, each repaired before the next is broken. The first is the
    // refresh: a camera that does not answer it is sent nothing.
    finder.cameras[0].answersRefresh = false;
    EXPECT_EQ(mover.MoveToAddress(kMac, plan), Moved("no-answer"));
    EXPECT_TRUE(finder.sent.empty());

    finder.cameras[0].answersRefresh = true;
    finder.setResult = QVF_ERR_FAILED;
    EXPECT_EQ(mover.MoveToAddress(kMac, plan), Moved("not-taken"));

    // With the set accepted, only the commit fails, which gets an answer of its own because the
    // settings were taken but not saved.
    finder.setResult = QVF_OK;
    finder.commitResult = QVF_ERR_FAILED;
    EXPECT_EQ(mover.MoveToAddress(kMac, plan), Moved("not-saved"));
}

TEST_F(Move, RestartWaitIsCappedAtFiveMinutes)
{
    // 600000 ms is ten minutes; the page is told 300000, so a large value from the library cannot
    // keep it waiting longer than five.
    finder.commitWaitMs = 600000;
    EXPECT_EQ(mover.MoveByDHCP(kMac), Moved("ok", "300000"));
}

TEST_F(Move, FindSearchesTheAdapterTheCameraWasMovedOnAndReportsWhereItIs)
{
    finder.dhcpLease = "198.51.100.120";
    mover.MoveByDHCP(kMac);
    // The move's own calls are dropped, so the comparison below sees only the search.
    finder.calls.clear();
    EXPECT_EQ(mover.FindCamera(kMac), (PageCall{"CompleteFind", {"found", "198.51.100.120", "80"}}));
    EXPECT_EQ(finder.calls, (Calls{"search eth1"}));
}

TEST_F(Move, FindNamesACameraThatCameBackOutOfReachOrNotAtAll)
{
    finder.dhcpLease = "192.0.2.77";  // another DHCP server's network
    mover.MoveByDHCP(kMac);
    EXPECT_EQ(mover.FindCamera(kMac), (PageCall{"CompleteFind", {"other-network", "192.0.2.77", "80"}}));

    // A failed search and, below, a search that works but whose camera does not answer the refresh
    // give the same answer, with address and port left empty.
    finder.searchResult = -1;
    EXPECT_EQ(mover.FindCamera(kMac), (PageCall{"CompleteFind", {"not-found", "", ""}}));
    finder.searchResult = 0;
    finder.cameras[0].answersRefresh = false;
    EXPECT_EQ(mover.FindCamera(kMac), (PageCall{"CompleteFind", {"not-found", "", ""}}));
}

TEST_F(Move, RestartNoteSaysWhereTheCameraComesBackUntilItIsLookedFor)
{
    EXPECT_EQ(mover.RestartNote(), "");
    mover.MoveToAddress(kMac, {"198.51.100.20", "255.255.255.0", "", ""});
    EXPECT_EQ(mover.RestartNote(), "Porch was restarting with its new settings: it comes back at 198.51.100.20.");
    // Looking for the camera ends the note, and the next move starts a new one. After a move by
    // DHCP the note can name no address, because the lease is not known yet.
    mover.FindCamera(kMac);
    EXPECT_EQ(mover.RestartNote(), "");
    mover.MoveByDHCP(kMac);
    EXPECT_EQ(mover.RestartNote(),
              "Porch was restarting with its new settings: it comes back with an address from your network's DHCP "
              "server.");
}

// ---- A camera fresh from the box: its factory credentials -----------------------

TEST_F(Move, AcceptedFactoryCredentialsAreNamedSo)
{
    // An empty string means the camera accepts an empty password. An unset password is different:
    // the fake then answers with verifyResult.
    finder.cameras[0].password = "";
    EXPECT_EQ(Verify("admin", ""), (PageCall{"CompleteVerify", {"factory"}}));
    finder.cameras[0].password = "s3cret";
    EXPECT_EQ(Verify("admin", "s3cret"), (PageCall{"CompleteVerify", {"ok"}}));
}

TEST_F(Move, FactoryCheckAsksACameraThatRefusedOnceNeverAgain)
{
    finder.cameras[0].password = "";
    finder.cameras[1].password = "own";
    EXPECT_EQ(mover.CheckFactoryPassword(kMac), (PageCall{"CameraFactoryPassword", {kMac, "1"}}));
    // The entry ends in a space because the password after the user name is empty. No clearing
    // call follows, since accepted credentials are kept.
    EXPECT_EQ(finder.calls, (Calls{"auth admin ", "verify"})) << "the finder holds them for the camera";
    finder.calls.clear();
    EXPECT_EQ(mover.CheckFactoryPassword("020000000002"), (PageCall{"CameraFactoryPassword", {"020000000002", "0"}}));
    EXPECT_EQ(finder.calls, (Calls{"auth admin ", "verify", "auth (none) (none)"}));
    finder.calls.clear();
    // The second question is answered from the remembered refusal, so the answer is the same "0"
    // but no call reaches the camera.
    EXPECT_EQ(mover.CheckFactoryPassword("020000000002"), (PageCall{"CameraFactoryPassword", {"020000000002", "0"}}));
    EXPECT_TRUE(finder.calls.empty()) << "a refusal counts against the camera's lock";
    // Silent or locked: not known, asked again next time.
    finder.cameras[1].password.reset();
    finder.verifyResult = QVF_ERR_FAILED;
    EXPECT_EQ(mover.CheckFactoryPassword("020000000001"), (PageCall{"CameraFactoryPassword", {kMac, "1"}}));
}

TEST_F(Move, FirstPasswordIsSetThenCheckedAndHeldForTheCamera)
{
    finder.cameras[0].password = "";
    std::string password = "new-secret";
    EXPECT_EQ(mover.SetFirstPassword(kMac, password), (PageCall{"CompleteFirstPassword", {"ok"}}));
    EXPECT_EQ(password, "");
    // The factory login comes first and proves the camera is still on it. Only then is the
    // password changed, and the new one is set and verified before the answer is "ok".
    EXPECT_EQ(finder.calls, (Calls{"auth admin ", "verify", "change new-secret", "auth admin new-secret", "verify"}));
    EXPECT_EQ(finder.cameras[0].password, "new-secret");
    // No longer on its factory credentials, and not asked about them again.
    finder.calls.clear();
    // The successful change is itself remembered, so this "0" needs no call.
    EXPECT_EQ(mover.CheckFactoryPassword(kMac), (PageCall{"CameraFactoryPassword", {kMac, "0"}}));
    EXPECT_TRUE(finder.calls.empty());
}

struct FirstPasswordCase {
    const char* what;
    // Unset, the fake answers with verifyResult; set, it compares passwords, which is why "own" is
    // refused although verifyResult is QVF_OK.
    std::optional<std::string> cameraPassword;
    int verifyResult, changeResult;
    const char* result;
    Calls calls;
};

// GoogleTest finds this through the type's namespace and uses it to show the case by name, so it
// must stay in the same namespace as the struct.
void PrintTo(const FirstPasswordCase& c, std::ostream* os)
{
    *os << c.what;
}

class FirstPassword : public Move, public ::testing::WithParamInterface<FirstPasswordCase> {};

TEST_P(FirstPassword, EachFailureItsOwnAnswerAndNothingRefusedStays)
{
    finder.cameras[0].password = GetParam().cameraPassword;
    finder.verifyResult = GetParam().verifyResult;
    finder.changeResult = GetParam().changeResult;
    std::string password = "new-secret";
    EXPECT_EQ(mover.SetFirstPassword(kMac, password), (PageCall{"CompleteFirstPassword", {GetParam().result}}));
    EXPECT_EQ(password, "");
    // A refused login ends with the credentials cleared. A refused change does not, because the
    // factory credentials the camera had just accepted still hold.
    EXPECT_EQ(finder.calls, GetParam().calls);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FirstPassword, ::testing::Values(
    FirstPasswordCase{"has_a_password_already", "own", QVF_OK, QVF_OK, "not-factory",
                      {"auth admin ", "verify", "auth (none) (none)"}},
    FirstPasswordCase{"locked", std::nullopt, QVF_ERR_AUTH_LOCKED, QVF_OK, "locked",
                      {"auth admin ", "verify", "auth (none) (none)"}},
    FirstPasswordCase{"silent", std::nullopt, QVF_ERR_FAILED, QVF_OK, "no-answer",
                      {"auth admin ", "verify", "auth (none) (none)"}},
    FirstPasswordCase{"change_refused", "", QVF_OK, QVF_ERR_FAILED, "not-taken",
                      {"auth admin ", "verify", "change new-secret"}}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

TEST_F(Move, FirstPasswordNotTakenOnItsCheckIsNotHeld)
{
    // The camera says it changed it, then refuses it.
    struct Forgetful : FakeFinder {
        // Reports success without storing the password, so the camera keeps its empty one and the
        // check with "new-secret" that follows is refused.
        int ChangeAdminPassword(QVFFinderHandle, int, const char* password, _QVFFinderResult&) override
        {
            calls.push_back(std::string("change ") + password);
            return QVF_OK;
        }
    };
    Forgetful forgetful;
    forgetful.cameras = {{"QV-100", "Porch", true, "203.0.113.50", false, ""}};
    // The fixture's shared finder and mover are tied to its own fake, so this one needs a set of
    // its own, built in the same order.
    SharedFinder forgetfulShared(forgetful);
    forgetfulShared.Use([](CameraFinder& library, QVFFinderHandle& hFinder) { hFinder = library.CreateFinder(); });
    CameraMover forgetfulMover(forgetfulShared, [] { return std::string(); });
    std::string password = "new-secret";
    EXPECT_EQ(forgetfulMover.SetFirstPassword(kMac, password), (PageCall{"CompleteFirstPassword", {"not-verified"}}));
    EXPECT_EQ(forgetful.calls.back(), "auth (none) (none)");
}

TEST_F(Move, FindOfACameraNotMovedSearchesEveryAdapter)
{
    // This camera was never moved, so no adapter is remembered for it and the search names none,
    // where a moved camera gives "search eth1".
    mover.FindCamera("020000000002");
    EXPECT_EQ(finder.calls, (Calls{"search"}));
}

}  // namespace
