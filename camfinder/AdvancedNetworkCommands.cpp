// camfinder adv-network, set-adv-network and ddns-providers.
#include "RecordSources.h"

namespace {

// Bits of fieldMask: which switches and whether the first text pair a write
// carries. The byte and the last three texts always go.
const std::map<std::string, uint32_t> kSelectBits = {
    {"switch0", 1u << 0}, {"switch1", 1u << 1}, {"switch2", 1u << 2},
    {"advText1", 1u << 3}, {"advText2", 1u << 3},
};

void SelectChangedFields(_QVFAdvNetwork& settings,
                         const std::vector<FieldOptions<_QVFAdvNetwork>::Change>& changes)
{
    uint32_t mask = 0;
    for (const auto& change : changes) {
        auto bit = kSelectBits.find(change.field->key);
        if (bit != kSelectBits.end())
            mask |= bit->second;
    }
    settings.fieldMask = mask;
}

class DdnsProvidersCommand : public CameraCommand {
public:
    DdnsProvidersCommand()
        : CameraCommand("ddns-providers", "Lists the dynamic DNS providers the camera offers.")
    {
    }

protected:
    bool Lists() const override { return true; }

    void RunOn(Session& session, const Camera& camera) override
    {
        // The count alone would come from an old list when the camera is
        // silent; the settings read fetches the list and fails properly.
        ReadRecord(session, camera, AdvancedNetworkSource());
        int count = 0;
        session.Run(camera, {"reading the DDNS providers"}, [&](QVFFinderHandle finder) {
            return QVFGetDDNSProvidersCount(finder, camera.index, &count);
        });
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.SetTable("providers", {{"index", "Index"}, {"name", "Provider"}});
        for (int provider = 0; provider < count; ++provider) {
            // Entries hold at most 127 characters; the library answers -1 for
            // an empty one, which is left out.
            char name[128] = {};
            if (QVFGetDDNSProviderList(session.Handle(), camera.index, provider, name,
                                       sizeof name - 1) == QVF_OK)
                report.AddRow({provider, FieldText(name)});
        }
        Print(session, report);
    }
};

}  // namespace

void AddAdvancedNetworkCommands(CommandList& list)
{
    AddShowCommand<_QVFAdvNetwork>(list, {"adv-network",
                                          "Shows the camera's advanced network settings.",
                                          AdvancedNetworkSource(), AdvancedNetworkFields()});
    AddChangeCommand<_QVFAdvNetwork>(
        list, {"set-adv-network", "Changes the camera's advanced network settings.",
               AdvancedNetworkSource(), AdvancedNetworkFields(), "changing the advanced network settings",
               QVFSetAdvNetwork, "advanced network settings changed",
               "at least one of --switch0 to --switch2, --adv-text1 to --adv-text5 and --adv-byte",
               SelectChangedFields,
               {"switch0", "switch1", "switch2", "advText1", "advText2", "advText3", "advText4",
                "advText5"}});
    list.push_back(std::make_unique<DdnsProvidersCommand>());
}
