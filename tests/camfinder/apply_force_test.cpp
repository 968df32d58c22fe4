// camfinder apply and an address another camera of the search holds: the
// row is refused and nothing is sent, unless --force, which sends it.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ToolRun.h"
#include "VirtualLan.h"

using nlohmann::json;

namespace {

const std::string kPassword = "apply-Pa55";
// The same address as the text 00:00:5e:00:53:22 used for Mover and in the CSV row below. The
// three must agree, or the count of requests stays 0 whatever was sent.
const uint8_t kMoverMac[6] = {0x00, 0x00, 0x5e, 0x00, 0x53, 0x22};

json Camera(const std::string& mac, const std::string& name, const std::string& ip)
{
    return {{"mac", mac},        {"name", name},          {"ip", ip},
            {"mask", "255.255.255.0"}, {"user", "admin"}, {"password", kPassword}};
}

// Basic settings requests (0xA2) camsim received for the camera moved.
size_t SettingsSentToTheMover(const VirtualLan& lan)
{
    // The log covers everything since camsim started, so a count taken after the second run
    // includes the first run's requests.
    size_t count = 0;
    for (const LoggedDatagram& d : lan.cameraLog(1))
        if (d.header().isRequest() && d.header().command() == 0xA2 && d.header().isFor(kMoverMac))
            ++count;
    return count;
}

json Parse(const ProcessResult& result)
{
    try {
        return json::parse(result.out);
    } catch (const json::exception& e) {
        // The null value returned here has no results, so the caller's ASSERT_EQ on their number
        // stops the test instead of an exception.
        ADD_FAILURE() << "not JSON: " << e.what() << "\n" << result.out << result.err;
        return json();
    }
}

TEST(ApplyForce, AnAddressAnotherCameraHoldsIsRefusedUnlessForced)
{
    VirtualLan lan;
    lan.startCamsim(1, json{{"cameras",
                             {Camera("00:00:5e:00:53:21", "Holder", "192.0.2.101"),
                              Camera("00:00:5e:00:53:22", "Mover", "192.0.2.102")}}}
                           .dump());
    const ToolInput input{"hardwareAddress,newAddress\r\n00:00:5e:00:53:22,192.0.2.101\r\n",
                          {{"CAMFINDER_PASSWORD", kPassword}}};

    // The refused run must come first: once the forced one has gone through, Mover has Holder's
    // address and the row would no longer describe a move.
    const ProcessResult refused =
        RunTool(lan.namespaceOf("f"), {"apply", "-", "--user", "admin", "--json"}, input);
    EXPECT_EQ(refused.status, 2) << refused.err;
    json outcome = Parse(refused);
    ASSERT_EQ(outcome["results"].size(), 1u) << refused.out;
    EXPECT_EQ(outcome["results"][0]["outcome"], "failed");
    // value() gives an empty text when there is no error field, so the check below fails with a
    // message.
    const std::string error = outcome["results"][0].value("error", "");
    EXPECT_NE(error.find("192.0.2.101 is already the address of camera 00:00:5e:00:53:21 (Holder)"),
              std::string::npos)
        << error;
    // Read before the forced run. With 0 here and 1 at the end, the one request is the forced
    // run's.
    EXPECT_EQ(SettingsSentToTheMover(lan), 0u);

    const ProcessResult forced =
        RunTool(lan.namespaceOf("f"), {"apply", "-", "--force", "--user", "admin", "--json"}, input);
    EXPECT_EQ(forced.status, 0) << forced.err;
    outcome = Parse(forced);
    ASSERT_EQ(outcome["results"].size(), 1u) << forced.out;
    EXPECT_EQ(outcome["results"][0]["outcome"], "changed");
    EXPECT_EQ(SettingsSentToTheMover(lan), 1u);
}

}  // namespace
