// The link faults as nftables rules and VDE plumbing run in the LAN's own
// namespace.
#include "LinkFaults.h"

#include <cstdlib>
#include <stdexcept>

#include "Subprocess.h"

namespace {

constexpr const char* kLandapPorts = "{ 62976, 62977 }";

// Runs a shell script in a namespace; throws with its output on failure.
void RunIn(const std::string& ns, const std::string& script)
{
    RunOptions options;
    options.mergeErrors = true;
    const ProcessResult result = RunCommand(Command({"/bin/sh", "-e", "-c", script}, ns), options);
    if (result.status != 0)
        throw std::runtime_error("in " + ns + ": " + script + "\n" + result.out);
}

}  // namespace

LinkFaults::LinkFaults(VirtualLan& lan, int host)
    : lan_(lan), port_("v-c" + std::to_string(host)), table_("faults-c" + std::to_string(host))
{
}

LinkFaults::~LinkFaults() = default;

void LinkFaults::Nft(const std::string& rules)
{
    RunIn(lan_.namespaceOf("lan"), "nft -f - <<'EOF'\n" + rules + "\nEOF\n");
}

void LinkFaults::Lose(int percent)
{
    std::string p = std::to_string(percent);
    Nft("table bridge " + table_ + "-loss {\n"
        "  chain forward {\n"
        "    type filter hook forward priority 0;\n"
        "    iifname \"" + port_ + "\" meta l4proto udp numgen random mod 100 < " + p + " drop\n"
        "    oifname \"" + port_ + "\" meta l4proto udp numgen random mod 100 < " + p + " drop\n"
        "  }\n"
        "}");
}

void LinkFaults::Silence()
{
    Nft("table bridge " + table_ + "-silence {\n"
        "  chain forward {\n"
        "    type filter hook forward priority 0;\n"
        "    iifname \"" + port_ + "\" meta l4proto udp drop\n"
        "    oifname \"" + port_ + "\" meta l4proto udp drop\n"
        "  }\n"
        "}");
}

void LinkFaults::Restore()
{
    Nft("delete table bridge " + table_ + "-silence");
}

void LinkFaults::Duplicate()
{
    // A copy goes straight out of the other end's port, the original
    // through the bridge.
    Nft("table netdev " + table_ + "-dup-in {\n"
        "  chain ingress {\n"
        "    type filter hook ingress device \"" + port_ + "\" priority 0;\n"
        "    udp sport " + kLandapPorts + " dup to \"v-f\"\n"
        "  }\n"
        "}\n"
        "table netdev " + table_ + "-dup-out {\n"
        "  chain ingress {\n"
        "    type filter hook ingress device \"v-f\" priority 0;\n"
        "    udp dport " + kLandapPorts + " dup to \"" + port_ + "\"\n"
        "  }\n"
        "}");
}

void LinkFaults::Reorder(int percent, int delayMs)
{
    vdeFolder_ = std::make_unique<ScratchFolder>("linkfaults-vde");
    const std::string& vdeDir = vdeFolder_->Path();
    // tap "in" feeds the hub, wirefilter holds each frame back and hands it
    // to tap "out" on the bridge, which learns no address from them so the
    // way back stays direct.
    std::string in = "rin-" + port_, out = "rout-" + port_;
    RunIn(lan_.namespaceOf("lan"),
          "ip tuntap add " + in + " mode tap\n"
          "ip tuntap add " + out + " mode tap\n"
          "ip link set " + in + " up\n"
          "ip link set " + out + " master br0 up\n"
          "bridge link set dev " + out + " learning off\n"
          "vde_switch --daemon --hub --tap " + in + " --sock " + vdeDir + "/hub"
          " </dev/null >" + vdeDir + "/hub.log 2>&1\n"
          "setsid -f sh -c 'sleep infinity | wirefilter -v " + vdeDir + "/hub:tap://" + out +
          " -d " + std::to_string(delayMs) + "' </dev/null >" + vdeDir + "/wirefilter.log 2>&1\n"
          "sleep 0.5\n");
    Nft("table netdev " + table_ + "-reorder {\n"
        "  chain ingress {\n"
        "    type filter hook ingress device \"" + port_ + "\" priority 0;\n"
        "    udp sport " + kLandapPorts + " numgen random mod 100 < " + std::to_string(percent) +
        " fwd to \"" + in + "\"\n"
        "  }\n"
        "}");
}
