// camfinder dhcp-probe and free-address: help with choosing a camera's
// address, on the host interface the camera was found through.
#include <cstdio>

#include "Commands.h"
#include "FixedText.h"

namespace {

using InterfaceQuery = int (*)(QVFFinderHandle, int, char*, short*);

// The text result of a query, with room made when the library asks for it.
std::string AskForText(Session& session, const Camera& camera, const Operation& operation,
                       InterfaceQuery query)
{
    std::vector<char> text(16);  // a dotted IPv4 address and its terminator
    for (;;) {
        // Set anew from the buffer on each pass: it goes in as the room available and, after
        // QVF_ERR_TOO_SMALL, is used as the size to try next.
        short size = static_cast<short>(text.size());
        int code = QVF_OK;
        session.Run(camera, operation, [&](QVFFinderHandle finder) {
            // Too small a buffer is reported to Run as success, so that it does not end the
            // command, while `code` keeps the real result for the test below. The loop tells only
            // these two results apart and relies on Run not returning normally after any other
            // error.
            code = query(finder, camera.index, text.data(), &size);
            return code == QVF_ERR_TOO_SMALL ? QVF_OK : code;
        });
        // strnlen keeps to the buffer even if the text fills it without a terminator.
        if (code == QVF_OK)
            return std::string(text.data(), strnlen(text.data(), text.size()));
        text.assign(static_cast<size_t>(size), '\0');
    }
}

class DhcpProbeCommand : public CameraCommand {
public:
    DhcpProbeCommand()
        : CameraCommand("dhcp-probe",
                        "Asks the camera's network for a DHCP server (about 4 s; needs root).")
    {
    }

protected:
    bool CarriesCredentials() const override { return false; }

    void RunOn(Session& session, const Camera& camera) override
    {
        // AskForText returns only after QVF_OK, so the report is made only when there is a server
        // to name.
        const std::string server =
            AskForText(session, camera, {"asking for a DHCP server", false, Responder::DhcpServer},
                       QVFDHCPDiscover);
        Report report;
        report.SetSentence("A DHCP server answers at " + server + ".");
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("server", "DHCP server", server);
        Print(session, report);
    }
};

// Goes one step beyond dhcp-probe: the library's answer is compared with the addresses reported by
// the cameras of the session's search.
class FreeAddressCommand : public CameraCommand {
public:
    FreeAddressCommand()
        : CameraCommand("free-address",
                        "Suggests an address for the camera next to this host's own.")
    {
    }

protected:
    bool CarriesCredentials() const override { return false; }

    void RunOn(Session& session, const Camera& camera) override
    {
        const std::string address =
            AskForText(session, camera, {"suggesting an address", false, Responder::FreeAddress},
                       QVFGetFreeIP);
        // The library has asked the link; a camera of the search that
        // reports the address (and so did not answer for it) is still named.
        Json usedBy = nullptr;
        // A camera whose details or hardware address cannot be read is passed over without an
        // error. The loop does not stop at a match, so if several cameras report the address, the
        // last one is named.
        for (int index = 0; index < QVFGetCameraNum(session.Handle()); ++index) {
            _QVFCamInfo info{};
            // Passed by pointer, so it is set to the full record size again for each camera.
            uint32_t size = sizeof info;
            MAC_ADDR mac{};
            if (QVFGetCameraInfoL(session.Handle(), index, &info.header, &size) == QVF_OK &&
                FieldText(info.ipAddress) == address &&
                QVFGetCameraMAC(session.Handle(), index, &mac) == QVF_OK)
                usedBy = FormatHardwareAddress(mac.addr);
        }
        // The note goes to stderr, apart from the report, and does not change the outcome: the
        // address is still suggested. With no match usedBy stays null and is added to the report
        // that way.
        if (!usedBy.is_null())
            std::fprintf(stderr, "camfinder: note: camera %s already has the address %s.\n",
                         usedBy.get<std::string>().c_str(), address.c_str());
        Report report;
        report.SetSentence(address +
                           " (next to this host's address; no host on the link answered for it)");
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("address", "Suggested address", address);
        report.Add("usedBy", "Used by", usedBy);
        Print(session, report);
    }
};

}  // namespace

void AddHostCommands(CommandList& list)
{
    list.push_back(std::make_unique<DhcpProbeCommand>());
    list.push_back(std::make_unique<FreeAddressCommand>());
}
