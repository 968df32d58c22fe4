// camfinder info, network and set-network: the basic settings.
#include "RecordCommands.h"
#include "Validation.h"

namespace {

class InfoCommand : public CameraCommand {
public:
    InfoCommand() : CameraCommand("info", "Shows everything the camera tells about itself.") { }

protected:
    bool CarriesCredentials() const override { return false; }

    void RunOn(Session& session, const Camera& camera) override
    {
        // Resolve() has just refreshed it.
        Report report;
        ReportFields(report, CameraInfoFields(), camera.info);
        report.Set("hardwareAddress", camera.mac);
        session.Print(report, Format());
    }
};

// The field as a change list names it: "web port", but "DNS server 1".
std::string ChangeName(const std::string& label)
{
    std::string name = label;
    if (name.size() > 1 && std::isupper(static_cast<unsigned char>(name[0])) &&
        std::islower(static_cast<unsigned char>(name[1])))
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

class SetNetworkCommand : public ActionCommand {
public:
    SetNetworkCommand()
        : ActionCommand("set-network", "Changes the camera's name, addresses, web port or DHCP use."),
          options_(CameraInfoFields())
    {
    }

protected:
    void DefineActionOptions(CLI::App& command) override { options_.Define(command); }

    void Validate() override
    {
        if (!options_.AnyGiven())
            throw UsageError("set-network: nothing to change; give at least one of --name, --ip, "
                             "--mask, --gateway, --dns1, --dns2, --web-port and --dhcp");
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        // The camera's current record, changed where asked, goes back whole.
        _QVFCamInfo record = camera.info;
        std::string list;
        for (const auto& change : options_.ApplyTo(record)) {
            const Json value = change.field->value(record);
            list += (list.empty() ? "" : ", ") + ChangeName(change.field->label) + " " +
                    (value.is_number() ? value.dump() : change.text);
        }

        _QVFFinderResult result =
            session.RunAction(camera, {"changing the network settings"}, NoWait(),
                              [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                                  return QVFSetCameraInfo(finder, camera.index, &record.header,
                                                          sizeof record, out, 1);
                              });

        Report report = DoneReport(camera, "network settings changed (" + list + ")", result);
        ReportFields(report,
                     Pick(CameraInfoFields(), {"name", "address", "mask", "gateway", "dns1",
                                               "dns2", "webPort", "dhcp"}),
                     record);
        session.Print(report, Format());
    }

private:
    FieldOptions<_QVFCamInfo> options_;
};

}  // namespace

void AddBasicCommands(CommandList& list)
{
    list.push_back(std::make_unique<InfoCommand>());
    AddShowCommand<_QVFCamNetwork>(
        list, {"network", "Shows the camera's address settings.",
               {{"reading the network settings", false}, Getter<_QVFCamNetwork>(QVFGetCameraNetwork)},
               NetworkFields()});
    list.push_back(std::make_unique<SetNetworkCommand>());
}
