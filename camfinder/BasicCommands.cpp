// camfinder info, network and set-network: the basic settings.
#include "Commands.h"
#include "ExitStatus.h"
#include "FixedText.h"
#include "Validation.h"

namespace {

class InfoCommand : public CameraCommand {
public:
    std::string Name() const override { return "info"; }
    std::string Summary() const override
    {
        return "Shows everything the camera tells about itself.";
    }

protected:
    bool CarriesCredentials() const override { return false; }

    void RunOn(Session& session, const Camera& camera) override
    {
        // Resolve() has just refreshed it.
        const _QVFCamInfo& info = camera.info;
        Report report;
        report.Add("name", "Name", FieldText(info.cameraName));
        report.Add("model", "Model", FieldText(info.modelName));
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("address", "Address", FieldText(info.ipAddress));
        report.Add("mask", "Mask", FieldText(info.subnetMask));
        report.Add("gateway", "Gateway", FieldText(info.gateway));
        report.Add("dns1", "DNS server 1", FieldText(info.dns1));
        report.Add("dns2", "DNS server 2", FieldText(info.dns2));
        report.Add("webPort", "Web port", +info.webPort);
        report.Add("dhcp", "DHCP", info.dhcpEnabled != 0);
        report.Add("flags1", "Flags 1", +info.flags1);
        report.Add("flags2", "Flags 2", +info.flags2);
        report.Add("identText1", "Ident text 1", FieldText(info.identText1));
        report.Add("identText2", "Ident text 2", FieldText(info.identText2));
        report.Add("identText3", "Ident text 3", FieldText(info.identText3));
        report.Add("identWord", "Ident word", +info.identWord);
        report.Add("identValue", "Ident value", +info.identValue);
        report.Add("clockTime", "Clock (s since 1970)", +info.clockTime);
        report.Add("clock", "Clock", LocalTimeText(info.clockTime));
        report.Add("clockWord", "Clock word", +info.clockWord);
        report.Add("clockByte", "Clock byte", +info.clockByte);
        session.Print(report, Format());
    }
};

class NetworkCommand : public CameraCommand {
public:
    std::string Name() const override { return "network"; }
    std::string Summary() const override { return "Shows the camera's address settings."; }

protected:
    bool CarriesCredentials() const override { return false; }

    void RunOn(Session& session, const Camera& camera) override
    {
        _QVFCamNetwork network{};
        session.Run(camera, {"reading the network settings", false}, [&](QVFFinderHandle finder) {
            return QVFGetCameraNetwork(finder, camera.index, &network);
        });
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("dhcp", "DHCP", network.dhcpEnabled != 0);
        report.Add("address", "Address", FieldText(network.ipAddress));
        report.Add("mask", "Mask", FieldText(network.subnetMask));
        report.Add("gateway", "Gateway", FieldText(network.gateway));
        report.Add("dns1", "DNS server 1", FieldText(network.dns1));
        report.Add("dns2", "DNS server 2", FieldText(network.dns2));
        session.Print(report, Format());
    }
};

class SetNetworkCommand : public ActionCommand {
public:
    std::string Name() const override { return "set-network"; }
    std::string Summary() const override
    {
        return "Changes the camera's name, addresses, web port or DHCP use.";
    }

protected:
    void DefineActionOptions(CLI::App& command) override
    {
        options_.push_back(
            command.add_option("--name", name_, "the camera's name")->check(CameraName()));
        options_.push_back(
            command.add_option("--ip,--address", ip_, "its address")->check(Ipv4Address()));
        options_.push_back(
            command.add_option("--mask", mask_, "its subnet mask")->check(SubnetMask()));
        options_.push_back(
            command.add_option("--gateway", gateway_, "its gateway")->check(Ipv4Address()));
        options_.push_back(
            command.add_option("--dns1", dns1_, "first DNS server")->check(Ipv4Address()));
        options_.push_back(
            command.add_option("--dns2", dns2_, "second DNS server")->check(Ipv4Address()));
        options_.push_back(command.add_option("--web-port", webPort_, "web port (1 to 65535)")
                               ->check(CLI::Range(1, 65535)));
        options_.push_back(command.add_option("--dhcp", dhcp_, "take the address by DHCP")
                               ->check(CLI::IsMember({"on", "off"}, CLI::ignore_case)));
    }

    void Validate() override
    {
        for (const CLI::Option* option : options_)
            if (option->count() > 0)
                return;
        throw UsageError("set-network: nothing to change; give at least one of --name, --ip, "
                         "--mask, --gateway, --dns1, --dns2, --web-port and --dhcp");
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        // The camera's current record, changed where asked, goes back whole.
        _QVFCamInfo record = camera.info;
        std::vector<std::string> changes;
        auto text = [&](const char* option, const std::string& value, auto& field,
                        const char* what) {
            if (Given(option)) {
                PutText(field, value);
                changes.push_back(std::string(what) + " " + value);
            }
        };
        text("--name", name_, record.cameraName, "name");
        text("--ip", ip_, record.ipAddress, "address");
        text("--mask", mask_, record.subnetMask, "mask");
        text("--gateway", gateway_, record.gateway, "gateway");
        text("--dns1", dns1_, record.dns1, "DNS server 1");
        text("--dns2", dns2_, record.dns2, "DNS server 2");
        if (Given("--web-port")) {
            record.webPort = static_cast<uint16_t>(webPort_);
            changes.push_back("web port " + std::to_string(webPort_));
        }
        if (Given("--dhcp")) {
            record.dhcpEnabled = dhcp_ == "on" ? 1 : 0;
            changes.push_back("DHCP " + dhcp_);
        }

        _QVFFinderResult result =
            session.RunAction(camera, {"changing the network settings"}, NoWait(),
                              [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                                  return QVFSetCameraInfo(finder, camera.index, &record.header,
                                                          sizeof record, out, 1);
                              });

        std::string list;
        for (const std::string& item : changes)
            list += (list.empty() ? "" : ", ") + item;
        Report report = DoneReport(camera, "network settings changed (" + list + ")", result);
        report.Add("name", "Name", FieldText(record.cameraName));
        report.Add("address", "Address", FieldText(record.ipAddress));
        report.Add("mask", "Mask", FieldText(record.subnetMask));
        report.Add("gateway", "Gateway", FieldText(record.gateway));
        report.Add("dns1", "DNS server 1", FieldText(record.dns1));
        report.Add("dns2", "DNS server 2", FieldText(record.dns2));
        report.Add("webPort", "Web port", +record.webPort);
        report.Add("dhcp", "DHCP", record.dhcpEnabled != 0);
        session.Print(report, Format());
    }

private:
    bool Given(const char* name) const
    {
        for (const CLI::Option* option : options_)
            if (option->check_name(name))
                return option->count() > 0;
        return false;
    }

    std::vector<CLI::Option*> options_;
    std::string name_, ip_, mask_, gateway_, dns1_, dns2_, dhcp_;
    int webPort_ = 0;
};

}  // namespace

void AddBasicCommands(CommandList& list)
{
    list.push_back(std::make_unique<InfoCommand>());
    list.push_back(std::make_unique<NetworkCommand>());
    list.push_back(std::make_unique<SetNetworkCommand>());
}
