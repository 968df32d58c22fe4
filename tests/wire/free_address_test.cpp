// The free address a camera is offered: usable on the adapter's subnet,
// and held by nobody the finder can see or hear, as root and as a user.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "QVFLANFinderLib.h"
#include "WireTest.h"

namespace {

class FreeAddress : public FinderTest {
protected:
    // Runs `command` on host `host`, failing the test if it fails.
    void On(const std::string& host, const std::string& command)
    {
        ProcessResult r = lan->exec(host, command);
        ASSERT_EQ(r.status, 0) << command << ": " << r.out;
    }

    // The suggestion of QVFGetFreeIP for camera 0, or its result code.
    static std::string Suggestion(QVFFinderHandle finder)
    {
        char text[16] = {};
        short size = sizeof text;
        int result = QVFGetFreeIP(finder, 0, text, &size);
        return result == 0 ? std::string(text) : "result " + std::to_string(result);
    }

    // The same from a child process running as the user nobody.
    std::string SuggestionAsUser()
    {
        int ends[2];
        if (pipe(ends) != 0)
            return "no pipe";
        pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
                _exit(2);
            std::string suggested = Suggestion(finder);
            ssize_t written = write(ends[1], suggested.data(), suggested.size());
            _exit(written == ssize_t(suggested.size()) ? 0 : 3);
        }
        close(ends[1]);
        std::string got;
        char buffer[64];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, size_t(n));
        close(ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : "child failed";
    }

    static int Holder(QVFFinderHandle finder, const char* address)
    {
        int holder = -1;
        EXPECT_EQ(QVFCheckAddress(finder, 0, address, &holder), 0) << address;
        return holder;
    }
};

TEST_F(FreeAddress, AddressesAHostOrACameraHoldsArePassedOver)
{
    // The finder is 192.0.2.1: .2 answers on the link, a camera reports .3.
    On("c1", "ip addr add 192.0.2.2/24 dev eth0");
    FindCamera(Camera(kMac, "Door", "192.0.2.3"));
    {
        OutputCapture quiet;
        EXPECT_EQ(Suggestion(finder), "192.0.2.4");
        EXPECT_EQ(SuggestionAsUser(), "192.0.2.4") << "a desktop user is told the same";
        EXPECT_EQ(Holder(finder, "192.0.2.2"), QVF_ADDRESS_HOST);
        EXPECT_EQ(Holder(finder, "192.0.2.3"), QVF_ADDRESS_CAMERA);
        EXPECT_EQ(Holder(finder, "192.0.2.4"), QVF_ADDRESS_FREE);
        EXPECT_EQ(Holder(finder, "192.0.2.1"), QVF_ADDRESS_HOST) << "the finder's own";
    }
    // Many at once cost the second of one.
    const char* addresses[] = {"192.0.2.2", "192.0.2.3", "192.0.2.4", "192.0.2.5", "192.0.2.6"};
    int holders[5] = {-1, -1, -1, -1, -1};
    auto start = std::chrono::steady_clock::now();
    {
        OutputCapture quiet;
        EXPECT_EQ(QVFCheckAddresses(finder, 0, addresses, 5, holders), 0);
    }
    EXPECT_LT(SecondsSince(start), 1.8);
    EXPECT_EQ(std::vector<int>(holders, holders + 5),
              (std::vector<int>{QVF_ADDRESS_HOST, QVF_ADDRESS_CAMERA, QVF_ADDRESS_FREE,
                                QVF_ADDRESS_FREE, QVF_ADDRESS_FREE}));
    EXPECT_EQ(QVFCheckAddresses(finder, 0, addresses, 0, holders), -3);

    int holder = 0;
    EXPECT_EQ(QVFCheckAddress(finder, 0, "192.0.2.400", &holder), -1);
    EXPECT_EQ(QVFCheckAddress(finder, 0, nullptr, &holder), -3);
    EXPECT_EQ(QVFCheckAddress(finder, 1, "192.0.2.4", &holder), -1);
}

struct SubnetCase {
    const char* what;
    const char* finder;     // address/prefix of the finder's eth0
    const char* gateway;    // of its default route; "" for none
    const char* camera;     // an address for camera host c1 on that subnet
    const char* expected;   // the suggestion, or "result -7"
};

const SubnetCase kSubnetCases[] = {
    {"the next address when it is free", "192.0.2.1/24", "", "192.0.2.11", "192.0.2.2"},
    {"round past the broadcast, the network and the gateway", "192.0.2.254/24", "192.0.2.1",
     "192.0.2.11", "192.0.2.2"},
    {"the gateway is passed over, silent as it is", "192.0.2.1/24", "192.0.2.2", "192.0.2.11",
     "192.0.2.3"},
    {"all the address bits, not the last octet", "10.0.0.5/8", "", "10.0.0.9", "10.0.0.6"},
    {"a /30 whose other host is the gateway has none", "192.0.2.5/30", "192.0.2.6", "192.0.2.6",
     "result -7"},
};

TEST_F(FreeAddress, SuggestionStaysInsideTheSubnetAndOffTheReservedAddresses)
{
    StartCameras({Camera(kMac, "Door", "198.51.100.99")});
    finder = QVFCreateFinder();
    for (const SubnetCase& c : kSubnetCases) {
        On("f", std::string("ip addr flush dev eth0 && ip addr add ") + c.finder + " dev eth0" +
                    (*c.gateway ? std::string(" && ip route add default via ") + c.gateway : ""));
        On("c1", std::string("ip addr flush dev eth0 && ip addr add ") + c.camera + "/" +
                     (std::strchr(c.finder, '/') + 1) + " dev eth0");
        OutputCapture quiet;
        // Out of the adapter itself: some of these subnets have no default route.
        ASSERT_EQ(QVFFinderSearchAdapters(finder), 0) << c.what;
        EXPECT_EQ(Suggestion(finder), c.expected) << c.what;
    }
}

}  // namespace
