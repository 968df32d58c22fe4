// camfinder adv-network, set-adv-network and ddns-providers.
#include "Commands.h"
#include "ExitStatus.h"
#include "FixedText.h"
#include "Validation.h"

namespace {

// Bits of fieldMask: which switches and whether the first text pair a write carries.
constexpr uint32_t kSelectSwitch0 = 1u << 0;
constexpr uint32_t kSelectSwitch1 = 1u << 1;
constexpr uint32_t kSelectSwitch2 = 1u << 2;
constexpr uint32_t kSelectTextPair = 1u << 3;

// The library keeps 64 bytes per text; one stays for the terminator.
constexpr size_t kAdvancedTextLimit = 63;

_QVFAdvNetwork ReadAdvancedNetwork(Session& session, const Camera& camera)
{
    _QVFAdvNetwork settings{};
    uint32_t size = sizeof settings;
    session.Run(camera, {"reading the advanced network settings"}, [&](QVFFinderHandle finder) {
        return QVFGetAdvNetwork(finder, camera.index, &settings.header, &size);
    });
    return settings;
}

class AdvancedNetworkCommand : public CameraCommand {
public:
    std::string Name() const override { return "adv-network"; }
    std::string Summary() const override { return "Shows the camera's advanced network settings."; }

protected:
    void RunOn(Session& session, const Camera& camera) override
    {
        const _QVFAdvNetwork settings = ReadAdvancedNetwork(session, camera);
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("fieldMask", "Field mask", +settings.fieldMask);
        report.Add("switch0", "Switch 0", settings.switch0 != 0);
        report.Add("switch1", "Switch 1", settings.switch1 != 0);
        report.Add("switch2", "Switch 2", settings.switch2 != 0);
        report.Add("advText1", "Text 1", FieldText(settings.advText1));
        report.Add("advText2", "Text 2", FieldText(settings.advText2));
        report.Add("advByte", "Byte", +settings.advByte);
        report.Add("advText3", "Text 3", FieldText(settings.advText3));
        report.Add("advText4", "Text 4", FieldText(settings.advText4));
        report.Add("advText5", "Text 5", FieldText(settings.advText5));
        session.Print(report, Format());
    }
};

class SetAdvancedNetworkCommand : public ActionCommand {
public:
    std::string Name() const override { return "set-adv-network"; }
    std::string Summary() const override
    {
        return "Changes the camera's advanced network settings.";
    }

protected:
    void DefineActionOptions(CLI::App& command) override
    {
        const auto onOff = CLI::IsMember({"on", "off"}, CLI::ignore_case);
        switches_[0] = command.add_option("--switch0", switchValues_[0], "on or off")->check(onOff);
        switches_[1] = command.add_option("--switch1", switchValues_[1], "on or off")->check(onOff);
        switches_[2] = command.add_option("--switch2", switchValues_[2], "on or off")->check(onOff);
        for (int i = 0; i < 5; ++i)
            texts_[i] = command
                            .add_option("--adv-text" + std::to_string(i + 1), textValues_[i],
                                        "text " + std::to_string(i + 1))
                            ->check(TextOfAtMost(kAdvancedTextLimit));
        byte_ = command.add_option("--adv-byte", byteValue_, "0 to 255")->check(CLI::Range(0, 255));
    }

    void Validate() override
    {
        size_t given = byte_->count();
        for (CLI::Option* option : switches_)
            given += option->count();
        for (CLI::Option* option : texts_)
            given += option->count();
        if (given == 0)
            throw UsageError("set-adv-network: nothing to change; give at least one of --switch0 "
                             "to --switch2, --adv-text1 to --adv-text5 and --adv-byte");
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        // The write carries the byte and the last three texts always, the
        // switches and the first text pair only where the mask selects them.
        _QVFAdvNetwork settings = ReadAdvancedNetwork(session, camera);
        uint32_t mask = 0;
        uint32_t* switchFields[3] = {&settings.switch0, &settings.switch1, &settings.switch2};
        const uint32_t selects[3] = {kSelectSwitch0, kSelectSwitch1, kSelectSwitch2};
        for (int i = 0; i < 3; ++i) {
            if (switches_[i]->count() == 0)
                continue;
            mask |= selects[i];
            *switchFields[i] = switchValues_[i] == "on" ? 1 : 0;
        }
        if (texts_[0]->count() + texts_[1]->count() > 0) {
            mask |= kSelectTextPair;
            if (texts_[0]->count() > 0)
                PutText(settings.advText1, textValues_[0]);
            if (texts_[1]->count() > 0)
                PutText(settings.advText2, textValues_[1]);
        }
        if (texts_[2]->count() > 0)
            PutText(settings.advText3, textValues_[2]);
        if (texts_[3]->count() > 0)
            PutText(settings.advText4, textValues_[3]);
        if (texts_[4]->count() > 0)
            PutText(settings.advText5, textValues_[4]);
        if (byte_->count() > 0)
            settings.advByte = static_cast<uint8_t>(byteValue_);
        settings.fieldMask = mask;

        _QVFFinderResult result =
            session.RunAction(camera, {"changing the advanced network settings"}, NoWait(),
                              [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                                  return QVFSetAdvNetwork(finder, camera.index, &settings.header,
                                                          sizeof settings, out, 1);
                              });
        session.Print(DoneReport(camera, "advanced network settings changed", result), Format());
    }

private:
    CLI::Option* switches_[3] = {};
    std::string switchValues_[3];
    CLI::Option* texts_[5] = {};
    std::string textValues_[5];
    CLI::Option* byte_ = nullptr;
    int byteValue_ = 0;
};

class DdnsProvidersCommand : public CameraCommand {
public:
    std::string Name() const override { return "ddns-providers"; }
    std::string Summary() const override
    {
        return "Lists the dynamic DNS providers the camera offers.";
    }

protected:
    void RunOn(Session& session, const Camera& camera) override
    {
        // The count alone would come from an old list when the camera is
        // silent; the settings read fetches the list and fails properly.
        ReadAdvancedNetwork(session, camera);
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
        session.Print(report, Format());
    }
};

}  // namespace

void AddAdvancedNetworkCommands(CommandList& list)
{
    list.push_back(std::make_unique<AdvancedNetworkCommand>());
    list.push_back(std::make_unique<SetAdvancedNetworkCommand>());
    list.push_back(std::make_unique<DdnsProvidersCommand>());
}
