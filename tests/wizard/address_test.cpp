// Addresses as the wizard judges them: the dotted text it reads, whether
// this host reaches a camera at an address, whether a fixed address the
// page asks for will do, and the name server it proposes.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "core/AddressPlan.h"
#include "core/Ipv4.h"
#include "core/NameServer.h"
#include "core/Reachability.h"

namespace {

struct TextCase {
    const char* text;
    // Nothing when the text has to be refused. That is kept apart from 0, which is the good result
    // for 0.0.0.0.
    std::optional<uint32_t> address;
};

class Dotted : public ::testing::TestWithParam<TextCase> {};

TEST_P(Dotted, ParsesFourDecimalNumbersOnly)
{
    EXPECT_EQ(ParseIpv4(GetParam().text), GetParam().address);
    if (GetParam().address) {
        EXPECT_EQ(Ipv4Text(*GetParam().address), GetParam().text);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Dotted, ::testing::Values(
    TextCase{"192.0.2.11", 0xC000020B}, TextCase{"0.0.0.0", 0}, TextCase{"255.255.255.255", 0xFFFFFFFF},
    TextCase{"192.0.2", std::nullopt}, TextCase{"192.0.2.11.5", std::nullopt}, TextCase{"192.0.2.256", std::nullopt},
    TextCase{"192.0.2.011", std::nullopt}, TextCase{"192.0.2.+1", std::nullopt}, TextCase{"192.0.2.1 ", std::nullopt},
    TextCase{"192..2.1", std::nullopt}, TextCase{"", std::nullopt}, TextCase{"1234.0.2.1", std::nullopt},
    TextCase{"0x7f.0.0.1", std::nullopt}));
// clang-format on

struct ReachCase {
    const char* camera;
    bool adapterKnown;
    bool sharedWithCamera;
    Reach reach;
};

void PrintTo(const ReachCase& c, std::ostream* os)
{
    *os << c.camera << (c.adapterKnown ? "" : " (adapter unknown)") << (c.sharedWithCamera ? " (shared)" : "");
}

class CameraReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(CameraReach, FromTheAddressAndTheAdaptersNetwork)
{
    const std::optional<HostNetwork> host =
        GetParam().adapterKnown ? std::optional<HostNetwork>(HostNetwork{0xC0000201, 0xFFFFFF00}) : std::nullopt;
    EXPECT_EQ(ReachName(ReachOf(GetParam().camera, host, GetParam().sharedWithCamera)),
              ReachName(GetParam().reach));
}

// The host is 192.0.2.1/24.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CameraReach, ::testing::Values(
    ReachCase{"192.0.2.11", true, false, Reach::Reachable},
    ReachCase{"192.0.2.254", true, false, Reach::Reachable},
    ReachCase{"203.0.113.50", true, false, Reach::OtherNetwork},
    ReachCase{"192.0.3.11", true, false, Reach::OtherNetwork},
    ReachCase{"169.254.10.20", true, false, Reach::OtherNetwork},
    ReachCase{"0.0.0.0", true, false, Reach::NoAddress},
    ReachCase{"", true, false, Reach::NoAddress},
    ReachCase{"not an address", false, false, Reach::NoAddress},
    ReachCase{"127.0.0.1", true, false, Reach::Unusable},
    ReachCase{"224.0.0.251", true, false, Reach::Unusable},
    ReachCase{"255.255.255.255", true, false, Reach::Unusable},
    ReachCase{"192.0.2.0", true, false, Reach::Unusable},
    ReachCase{"192.0.2.255", true, false, Reach::Unusable},
    ReachCase{"192.0.2.1", true, false, Reach::HostsOwnAddress},
    ReachCase{"192.0.2.11", true, true, Reach::SharedWithCamera},
    ReachCase{"203.0.113.50", false, false, Reach::Reachable},
    ReachCase{"127.0.0.1", false, false, Reach::Unusable}));
// clang-format on

TEST(HostNetworkOfAdapter, NeedsAnAddressAndAMask)
{
    // One adapter is filled in step by step, so the order counts: each check sees what the earlier
    // steps left. Zeroed, it has empty texts for both address and mask.
    _QVFAdapterInfo adapter = {};
    EXPECT_FALSE(NetworkOf(adapter));
    std::snprintf(adapter.ipAddress, sizeof adapter.ipAddress, "192.0.2.1");
    EXPECT_FALSE(NetworkOf(adapter));
    // This mask has zero bits between its ones, so it marks out no network prefix.
    std::snprintf(adapter.subnetMask, sizeof adapter.subnetMask, "255.0.255.0");
    EXPECT_FALSE(NetworkOf(adapter));
    std::snprintf(adapter.subnetMask, sizeof adapter.subnetMask, "255.255.255.0");
    // Ends the test on failure, since the lines below dereference the result.
    ASSERT_TRUE(NetworkOf(adapter));
    EXPECT_EQ(NetworkOf(adapter)->address, 0xC0000201u);
    EXPECT_EQ(NetworkOf(adapter)->mask, 0xFFFFFF00u);
}

struct PlanCase {
    AddressPlan plan;
    PlanProblem problem;
};

void PrintTo(const PlanCase& c, std::ostream* os)
{
    *os << c.plan.address << "/" << c.plan.mask << " via " << c.plan.gateway << " dns " << c.plan.dns;
}

class FixedAddress : public ::testing::TestWithParam<PlanCase> {};

TEST_P(FixedAddress, IsCheckedAgainstTheHostsNetwork)
{
    CheckedPlan checked;
    // PlanProblemName gives C strings, so EXPECT_STREQ compares their text where EXPECT_EQ would
    // compare pointers.
    EXPECT_STREQ(PlanProblemName(CheckPlan(GetParam().plan, HostNetwork{0xC0000201, 0xFFFFFF00}, checked)),
                 PlanProblemName(GetParam().problem));
}

// The host is 192.0.2.1/24.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FixedAddress, ::testing::Values(
    PlanCase{{"192.0.2.20", "255.255.255.0", "192.0.2.1", "192.0.2.53"}, PlanProblem::None},
    PlanCase{{"192.0.2.20", "255.255.255.0", "", ""}, PlanProblem::None},
    PlanCase{{"192.0.2.20", "255.255.0.0", "", ""}, PlanProblem::None},
    PlanCase{{"192.0.2.20", "255.255.255.0", "", "203.0.113.53"}, PlanProblem::None},
    PlanCase{{"192.0.2", "255.255.255.0", "", ""}, PlanProblem::BadAddress},
    PlanCase{{"127.0.0.5", "255.255.255.0", "", ""}, PlanProblem::BadAddress},
    PlanCase{{"192.0.2.255", "255.255.255.0", "", ""}, PlanProblem::BadAddress},
    PlanCase{{"192.0.2.0", "255.255.255.0", "", ""}, PlanProblem::BadAddress},
    // The host's subnet's broadcast address, though not the camera's.
    PlanCase{{"192.0.2.255", "255.255.0.0", "", ""}, PlanProblem::BadAddress},
    PlanCase{{"192.0.2.1", "255.255.255.0", "", ""}, PlanProblem::AddressTaken},
    PlanCase{{"192.0.2.20", "255.255.0.255", "", ""}, PlanProblem::BadMask},
    PlanCase{{"192.0.2.20", "255.255.255.254", "", ""}, PlanProblem::BadMask},
    PlanCase{{"192.0.2.20", "254.0.0.0", "", ""}, PlanProblem::BadMask},
    PlanCase{{"192.0.2.20", "mask", "", ""}, PlanProblem::BadMask},
    PlanCase{{"192.0.3.20", "255.255.255.0", "", ""}, PlanProblem::NotOnHostNetwork},
    PlanCase{{"192.0.3.20", "255.255.0.0", "", ""}, PlanProblem::NotOnHostNetwork},
    // The camera's subnet would leave the host out.
    PlanCase{{"192.0.2.200", "255.255.255.128", "", ""}, PlanProblem::NotOnHostNetwork},
    PlanCase{{"192.0.2.20", "255.255.255.0", "192.0.3.1", ""}, PlanProblem::BadGateway},
    PlanCase{{"192.0.2.20", "255.255.255.0", "192.0.2.20", ""}, PlanProblem::BadGateway},
    PlanCase{{"192.0.2.20", "255.255.255.0", "192.0.2.255", ""}, PlanProblem::BadGateway},
    PlanCase{{"192.0.2.20", "255.255.255.0", "gateway", ""}, PlanProblem::BadGateway},
    PlanCase{{"192.0.2.20", "255.255.255.0", "", "127.0.0.53"}, PlanProblem::BadDns},
    PlanCase{{"192.0.2.20", "255.255.255.0", "", "0.0.0.0"}, PlanProblem::BadDns},
    PlanCase{{"192.0.2.20", "255.255.255.0", "", "dns"}, PlanProblem::BadDns}));
// clang-format on

TEST(FixedAddress, CheckedPlanHoldsTheNumbersAndZeroForWhatIsLeftOut)
{
    CheckedPlan checked;
    ASSERT_EQ(CheckPlan({"192.0.2.20", "255.255.255.0", "", "192.0.2.53"}, {0xC0000201, 0xFFFFFF00}, checked),
              PlanProblem::None);
    EXPECT_EQ(checked.address, 0xC0000214u);
    EXPECT_EQ(checked.mask, 0xFFFFFF00u);
    EXPECT_EQ(checked.gateway, 0u);
    EXPECT_EQ(checked.dns, 0xC0000235u);
}

struct ResolverCase {
    // Becomes part of the test's name through the lambda below, so it must be unique and hold only
    // letters, digits and underscores.
    const char* what;
    const char* conf;
    const char* server;
};

class Resolver : public ::testing::TestWithParam<ResolverCase> {};

TEST_P(Resolver, FirstNameServerAnotherDeviceCanUse)
{
    EXPECT_EQ(FirstNameServer(GetParam().conf), GetParam().server);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Resolver, ::testing::Values(
    ResolverCase{"plain", "nameserver 192.0.2.53\n", "192.0.2.53"},
    ResolverCase{"first_of_two", "nameserver 192.0.2.53\nnameserver 198.51.100.53\n", "192.0.2.53"},
    ResolverCase{"after_comments_and_search",
                 "# written by a tool\nsearch example.net\noptions edns0\n  nameserver\t203.0.113.53  # ours\n",
                 "203.0.113.53"},
    ResolverCase{"local_cache_passed_over", "nameserver 127.0.0.53\nnameserver 192.0.2.53\n", "192.0.2.53"},
    ResolverCase{"only_a_local_cache", "nameserver 127.0.0.53\noptions edns0 trust-ad\n", ""},
    ResolverCase{"ipv6_passed_over", "nameserver 2001:db8::53\nnameserver 192.0.2.53", "192.0.2.53"},
    ResolverCase{"commented_out", "#nameserver 192.0.2.53\n; nameserver 198.51.100.53\n", ""},
    ResolverCase{"not_an_address", "nameserver dns.example\n", ""},
    ResolverCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

}  // namespace
