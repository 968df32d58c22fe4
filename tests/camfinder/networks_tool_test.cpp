// camfinder on a host with two networks: every adapter searched, each
// camera shown with its own, --interface to name them, an explanation when
// nothing answers, and the link asked before an address is given away.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ToolRun.h"
#include "VirtualLan.h"

using nlohmann::json;

namespace {

json CameraAt(const std::string& mac, const std::string& name, const std::string& ip)
{
    return {{"mac", mac},  {"name", name}, {"ip", ip}, {"mask", "255.255.255.0"},
            {"user", "admin"}, {"password", "pw"}};
}

// The finder on 192.0.2.0/24 (eth0, camera host c1) and 198.51.100.0/24
// (eth1, camera host c2), with no default route.
class NetworksTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        lan = std::make_unique<VirtualLan>(LanLayout{{{"192.0.2", 1}, {"198.51.100", 1}}, -1});
        lan->startCamsim(1, json{{"cameras", {CameraAt("00:00:5e:00:53:01", "Door", "192.0.2.101"),
                                              CameraAt("00:00:5e:00:53:02", "Yard", "192.0.2.102")}}}
                                .dump());
        // Gate's address belongs to neither subnet, so it is a broadcast on its own cable, eth1,
        // that has to find it.
        lan->startCamsim(2, json{{"cameras", {CameraAt("00:00:5e:00:54:01", "Gate", "203.0.113.50")}}}
                                .dump());
    }

    ProcessResult Run(const std::vector<std::string>& args, const ToolInput& input = {}) const
    {
        return RunTool(lan->namespaceOf("f"), args, input);
    }

    // The "name adapter" of every camera a JSON search lists.
    std::vector<std::string> Listed(const std::vector<std::string>& args) const
    {
        ProcessResult result = Run(args);
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<std::string> listed;
        // The loop below refers into this document, so it needs a variable that outlives the loop.
        const json found = json::parse(result.out);
        for (const json& camera : found["cameras"])
            listed.push_back(camera["name"].get<std::string>() + " " +
                             camera["adapter"].get<std::string>());
        // The order in which the two networks answer must not matter, so the list is sorted before
        // it is compared.
        std::sort(listed.begin(), listed.end());
        return listed;
    }

    // Each test gets a new fixture and so a new LAN, which lets one test remove addresses or stop
    // a simulator without touching the others.
    std::unique_ptr<VirtualLan> lan;
};

TEST_F(NetworksTool, EveryAdapterIsSearchedOrOnlyThoseNamed)
{
    EXPECT_EQ(Listed({"search", "--json"}),
              (std::vector<std::string>{"Door eth0", "Gate eth1", "Yard eth0"}));
    EXPECT_EQ(Listed({"search", "--json", "--interface", "eth1"}),
              (std::vector<std::string>{"Gate eth1"}));
    // The option may be repeated and may stand before the command; naming both adapters gives the
    // same list as naming none.
    EXPECT_EQ(Listed({"--interface", "eth1", "--interface", "eth0", "search", "--json"}),
              (std::vector<std::string>{"Door eth0", "Gate eth1", "Yard eth0"}));
    // The camera on a foreign subnet is reached through its own cable.
    ProcessResult info = Run({"info", "00:00:5e:00:54:01"});
    EXPECT_EQ(info.status, 0) << info.err;
}

TEST_F(NetworksTool, NothingAnsweringNamesTheAdaptersSearchedAndLeftOut)
{
    // eth1 stays but loses its address, which is one reason for leaving an adapter out; eth9 does
    // not exist, which is the other. With nothing left to search, the status is 4, the same as
    // when no camera answers.
    ASSERT_EQ(lan->exec("f", "ip addr flush dev eth1").status, 0);
    ProcessResult none = Run({"search", "--interface", "eth1", "--interface", "eth9"});
    EXPECT_EQ(none.status, 4);
    EXPECT_NE(none.err.find("No adapter of this host could be searched; left out: eth1 (no IPv4 "
                            "address) and eth9 (no such adapter here)."),
              std::string::npos)
        << none.err;

    // eth1 is still without an address here. Door and Yard are the cameras behind eth0, so once
    // their simulator stops, the search runs on eth0 and hears nothing.
    ASSERT_EQ(lan->stopCamsim(1), 0);
    ProcessResult silent = Run({"search"});
    EXPECT_EQ(silent.status, 4);
    EXPECT_NE(silent.err.find("No camera answered the search on eth0 (192.0.2.1); left out: eth1 "
                              "(no IPv4 address)."),
              std::string::npos)
        << silent.err;
}

TEST_F(NetworksTool, AnAddressAHostOnTheLinkHoldsIsNotGivenAway)
{
    // Another host of the first LAN holds 192.0.2.77; nothing reports it.
    ASSERT_EQ(lan->exec("c1", "ip addr add 192.0.2.77/24 dev eth0").status, 0);
    const ToolInput password{"", {{"CAMFINDER_PASSWORD", "pw"}}};
    ProcessResult refused =
        Run({"set-network", "00:00:5e:00:53:01", "--ip", "192.0.2.77", "--user", "admin"}, password);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("192.0.2.77 is already the address of a host on the network"),
              std::string::npos)
        << refused.err;

    // A range passes over it.
    ProcessResult range = Run({"set-network", "--range", "192.0.2.76-192.0.2.79", "--user",
                               "admin", "--json", "00:00:5e:00:53:01", "00:00:5e:00:53:02"},
                              password);
    // Four addresses are offered to two cameras. With 77 taken they get 76 and 78, and 79 is left
    // over.
    EXPECT_EQ(range.status, 0) << range.err;
    EXPECT_NE(range.out.find("192.0.2.76"), std::string::npos) << range.out;
    EXPECT_EQ(range.out.find("192.0.2.77"), std::string::npos) << range.out;
    EXPECT_NE(range.out.find("192.0.2.78"), std::string::npos) << range.out;
}

TEST_F(NetworksTool, DhcpProbeOfADesktopUserSaysWhatItNeeds)
{
    // The last field of the input makes this the run of an ordinary user. Ports below 1024
    // normally need a privilege on Linux, so the probe cannot bind port 68 and must name the
    // capability it lacks.
    ProcessResult probe = RunTool(lan->namespaceOf("f"),
                                  {"dhcp-probe", "00:00:5e:00:53:01"}, ToolInput{"", {}, true});
    EXPECT_EQ(probe.status, 1) << probe.err;
    EXPECT_NE(probe.err.find("could not listen on the DHCP client port 68"), std::string::npos)
        << probe.err;
    EXPECT_NE(probe.err.find("CAP_NET_BIND_SERVICE"), std::string::npos) << probe.err;
}

}  // namespace
