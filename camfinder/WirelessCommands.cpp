// camfinder wireless, set-wireless, simple-wireless, set-simple-wireless and
// wireless-capability.
#include "Commands.h"
#include "ExitStatus.h"
#include "FixedText.h"
#include "KeysFile.h"
#include "Validation.h"

namespace {

// Keys are shown only when asked for, like a password would be.
Json KeyShown(const std::string& key, bool show)
{
    if (show)
        return key;
    return key.empty() ? "" : "(set; --show-keys shows it)";
}

// A number option that is applied only when given.
struct NumberOption {
    CLI::Option* option = nullptr;
    int value = 0;

    void Define(CLI::App& command, const std::string& name, int low, int high)
    {
        option =
            command.add_option(name, value, std::to_string(low) + " to " + std::to_string(high))
                ->check(CLI::Range(low, high));
    }
    void ApplyTo(int32_t& field) const
    {
        if (option->count() > 0)
            field = value;
    }
    bool Given() const { return option->count() > 0; }
};

template <typename Record>
Record ReadRecord(Session& session, const Camera& camera, const char* doing,
                  int (*read)(QVFFinderHandle, int, _QVFCamSettings*, uint32_t*))
{
    Record record{};
    uint32_t size = sizeof record;
    session.Run(camera, {doing}, [&](QVFFinderHandle finder) {
        return read(finder, camera.index, &record.header, &size);
    });
    return record;
}

class WirelessCommand : public CameraCommand {
public:
    std::string Name() const override { return "wireless"; }
    std::string Summary() const override { return "Shows the camera's wireless settings."; }

protected:
    void DefineOptions(CLI::App& command) override
    {
        command.add_flag("--show-keys", showKeys_, "show the keys and passphrase too");
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        const auto settings = ReadRecord<_QVFWirelessSettings>(
            session, camera, "reading the wireless settings", QVFGetWireless);
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("ssid", "SSID", FieldText(settings.ssid));
        report.Add("settingA", "Setting A", +settings.settingA);
        report.Add("settingB", "Setting B", +settings.settingB);
        const int32_t options[7] = {settings.option0, settings.option1, settings.option2,
                                    settings.option3, settings.option4, settings.option5,
                                    settings.option6};
        for (int i = 0; i < 7; ++i)
            report.Add("option" + std::to_string(i), "Option " + std::to_string(i), options[i]);
        report.Add("key1", "Key 1", KeyShown(FieldText(settings.key1), showKeys_));
        report.Add("key2", "Key 2", KeyShown(FieldText(settings.key2), showKeys_));
        report.Add("key3", "Key 3", KeyShown(FieldText(settings.key3), showKeys_));
        report.Add("key4", "Key 4", KeyShown(FieldText(settings.key4), showKeys_));
        report.Add("passphrase", "Passphrase", KeyShown(FieldText(settings.passphrase), showKeys_));
        session.Print(report, Format());
    }

private:
    bool showKeys_ = false;
};

class SetWirelessCommand : public ActionCommand {
public:
    std::string Name() const override { return "set-wireless"; }
    std::string Summary() const override { return "Changes the camera's wireless settings."; }

protected:
    void DefineActionOptions(CLI::App& command) override
    {
        ssid_ = command.add_option("--ssid", ssidValue_, "the wireless network's name")
                    ->check(TextOfAtMost(35));
        settingA_.Define(command, "--setting-a", 0, 255);
        settingB_.Define(command, "--setting-b", 0, 255);
        for (int i = 0; i < 7; ++i)
            options_[i].Define(command, "--option" + std::to_string(i), 0, 15);
        keysFile_ = command
                        .add_option("--keys-file", keysPath_,
                                    "lines key1=..., key2=..., key3=..., key4=..., "
                                    "passphrase=... (- for standard input)")
                        ->type_name("FILE");
    }

    void Validate() override
    {
        bool given =
            ssid_->count() > 0 || keysFile_->count() > 0 || settingA_.Given() || settingB_.Given();
        for (const NumberOption& option : options_)
            given = given || option.Given();
        if (!given)
            throw UsageError("set-wireless: nothing to change; give --ssid, --setting-a, "
                             "--setting-b, --option0 to --option6 or --keys-file");
    }

    void Prepare() override
    {
        if (keysFile_->count() > 0)
            keys_ = ReadKeysFile(
                keysPath_,
                {{"key1", 31}, {"key2", 31}, {"key3", 31}, {"key4", 31}, {"passphrase", 67}});
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        auto settings = ReadRecord<_QVFWirelessSettings>(
            session, camera, "reading the wireless settings", QVFGetWireless);
        if (ssid_->count() > 0)
            PutText(settings.ssid, ssidValue_);
        settingA_.ApplyTo(settings.settingA);
        settingB_.ApplyTo(settings.settingB);
        int32_t* options[7] = {&settings.option0, &settings.option1, &settings.option2,
                               &settings.option3, &settings.option4, &settings.option5,
                               &settings.option6};
        for (int i = 0; i < 7; ++i)
            options_[i].ApplyTo(*options[i]);
        ApplyKey("key1", settings.key1);
        ApplyKey("key2", settings.key2);
        ApplyKey("key3", settings.key3);
        ApplyKey("key4", settings.key4);
        ApplyKey("passphrase", settings.passphrase);

        _QVFFinderResult result =
            session.RunAction(camera, {"changing the wireless settings"}, NoWait(),
                              [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                                  return QVFSetWireless(finder, camera.index, &settings.header,
                                                        sizeof settings, out, 1);
                              });
        explicit_bzero(&settings, sizeof settings);
        session.Print(DoneReport(camera, "wireless settings changed", result), Format());
    }

private:
    template <size_t N> void ApplyKey(const std::string& name, char (&field)[N])
    {
        auto key = keys_.find(name);
        if (key != keys_.end())
            PutText(field, key->second.Text());
    }

    CLI::Option* ssid_ = nullptr;
    std::string ssidValue_;
    NumberOption settingA_, settingB_;
    NumberOption options_[7];
    CLI::Option* keysFile_ = nullptr;
    std::string keysPath_;
    std::map<std::string, Secret> keys_;
};

class SimpleWirelessCommand : public CameraCommand {
public:
    std::string Name() const override { return "simple-wireless"; }
    std::string Summary() const override
    {
        return "Shows the short form of the camera's wireless settings.";
    }

protected:
    void DefineOptions(CLI::App& command) override
    {
        command.add_flag("--show-keys", showKeys_, "show the key too");
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        const auto simple = ReadRecord<_QVFSimpleWireless>(
            session, camera, "reading the simple wireless settings", QVFGetSimpleWireless);
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("ssid", "SSID", FieldText(simple.ssid));
        report.Add("simpleA", "Simple A", +simple.simpleA);
        report.Add("simpleB", "Simple B", +simple.simpleB);
        report.Add("simpleC", "Simple C", +simple.simpleC);
        report.Add("simpleD", "Simple D", +simple.simpleD);
        report.Add("simpleE", "Simple E", +simple.simpleE);
        report.Add("key", "Key", KeyShown(FieldText(simple.key), showKeys_));
        session.Print(report, Format());
    }

private:
    bool showKeys_ = false;
};

class SetSimpleWirelessCommand : public ActionCommand {
public:
    std::string Name() const override { return "set-simple-wireless"; }
    std::string Summary() const override
    {
        return "Changes the short form of the camera's wireless settings.";
    }

protected:
    void DefineActionOptions(CLI::App& command) override
    {
        ssid_ = command.add_option("--ssid", ssidValue_, "the wireless network's name")
                    ->check(TextOfAtMost(35));
        simpleA_.Define(command, "--simple-a", 0, 255);
        simpleB_.Define(command, "--simple-b", -128, 127);
        simpleC_.Define(command, "--simple-c", 0, 255);
        simpleD_.Define(command, "--simple-d", 0, 255);
        simpleE_.Define(command, "--simple-e", 0, 255);
        keysFile_ =
            command.add_option("--keys-file", keysPath_, "a line key=... (- for standard input)")
                ->type_name("FILE");
    }

    void Validate() override
    {
        if (ssid_->count() + keysFile_->count() == 0 && !simpleA_.Given() && !simpleB_.Given() &&
            !simpleC_.Given() && !simpleD_.Given() && !simpleE_.Given())
            throw UsageError("set-simple-wireless: nothing to change; give --ssid, --simple-a "
                             "to --simple-e or --keys-file");
    }

    void Prepare() override
    {
        // The camera's field holds 66 characters and a terminator.
        if (keysFile_->count() > 0)
            keys_ = ReadKeysFile(keysPath_, {{"key", 66}});
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        auto simple = ReadRecord<_QVFSimpleWireless>(
            session, camera, "reading the simple wireless settings", QVFGetSimpleWireless);
        if (ssid_->count() > 0)
            PutText(simple.ssid, ssidValue_);
        simpleA_.ApplyTo(simple.simpleA);
        simpleB_.ApplyTo(simple.simpleB);
        simpleC_.ApplyTo(simple.simpleC);
        simpleD_.ApplyTo(simple.simpleD);
        simpleE_.ApplyTo(simple.simpleE);
        auto key = keys_.find("key");
        if (key != keys_.end())
            PutText(simple.key, key->second.Text());

        _QVFFinderResult result =
            session.RunAction(camera, {"changing the simple wireless settings"}, NoWait(),
                              [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                                  return QVFSetSimpleWireless(finder, camera.index, &simple.header,
                                                              sizeof simple, out, 1);
                              });
        explicit_bzero(&simple, sizeof simple);
        session.Print(DoneReport(camera, "simple wireless settings changed", result), Format());
    }

private:
    CLI::Option* ssid_ = nullptr;
    std::string ssidValue_;
    NumberOption simpleA_, simpleB_, simpleC_, simpleD_, simpleE_;
    CLI::Option* keysFile_ = nullptr;
    std::string keysPath_;
    std::map<std::string, Secret> keys_;
};

class WirelessCapabilityCommand : public CameraCommand {
public:
    std::string Name() const override { return "wireless-capability"; }
    std::string Summary() const override { return "Shows what the camera can do wirelessly."; }

protected:
    void RunOn(Session& session, const Camera& camera) override
    {
        const auto capability = ReadRecord<_QVFWirelessCapability>(
            session, camera, "reading the wireless capability", QVFGetWirelessCapability);
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("capWord0", "Word 0", +capability.capWord0);
        const uint8_t bytes[6] = {capability.capByte0, capability.capByte1, capability.capByte2,
                                  capability.capByte3, capability.capByte4, capability.capByte5};
        for (int i = 0; i < 6; ++i)
            report.Add("capByte" + std::to_string(i), "Byte " + std::to_string(i), bytes[i]);
        report.Add("capWord1", "Word 1", +capability.capWord1);
        session.Print(report, Format());
    }
};

}  // namespace

void AddWirelessCommands(CommandList& list)
{
    list.push_back(std::make_unique<WirelessCommand>());
    list.push_back(std::make_unique<SetWirelessCommand>());
    list.push_back(std::make_unique<SimpleWirelessCommand>());
    list.push_back(std::make_unique<SetSimpleWirelessCommand>());
    list.push_back(std::make_unique<WirelessCapabilityCommand>());
}
