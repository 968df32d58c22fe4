// Reading the JSON configuration into cameras: defaults, listed cameras and
// generated groups, with errors that name the entry and field.
#include "ConfigLoader.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>
#include <set>

#include "ConfigRecords.h"
#include "ConfigValues.h"

namespace camsim {

using nlohmann::json;
using namespace config;

namespace {

constexpr uint32_t kMaxDatagram = 65507;  // largest UDP payload over IPv4
// 65507 - 22 = 65485 bytes, so a body of the greatest length and 22 more bytes still fit into one
// datagram.
constexpr uint32_t kMaxBody = kMaxDatagram - 22;

// Sets only the rules whose keys are present. The others stay empty, which is what lets a layer
// below show through in ReplyRules::overlay. Keys in alsoAllowed are passed over here because the
// caller reads them itself; any other unknown key is an error.
ReplyRules parseRules(const json& fields, const std::string& where,
                      const std::set<std::string>& alsoAllowed)
{
    ReplyRules rules;
    for (const auto& [key, value] : fields.items()) {
        const std::string at = where + "." + key;
        if (key == "silent") rules.silent = boolean(value, at);
        else if (key == "answerFrom") rules.answerFrom = unsignedOf<uint32_t>(value, at);
        else if (key == "answerTwice") rules.answerTwice = boolean(value, at);
        else if (key == "delayMs") rules.delayMs = unsignedOf<uint32_t>(value, at, 3600000);
        else if (key == "sequenceDelta")
            rules.sequenceDelta = static_cast<int32_t>(integer(value, -65535, 65535, at));
        else if (key == "magic") rules.magic = unsignedOf<uint16_t>(value, at);
        else if (key == "command") rules.command = unsignedOf<uint16_t>(value, at);
        else if (key == "protoVersion") rules.protoVersion = unsignedOf<uint16_t>(value, at);
        else if (key == "errorCode") rules.errorCode = unsignedOf<uint16_t>(value, at);
        else if (key == "bodyLength") rules.bodyLength = unsignedOf<uint16_t>(value, at);
        else if (key == "cutTo" || key == "length")
            rules.cutTo = unsignedOf<uint32_t>(value, at, kMaxDatagram);
        else if (key == "bodySize") rules.bodySize = unsignedOf<uint32_t>(value, at, kMaxBody);
        else if (key == "surveyStopAfter") rules.surveyStopAfter = unsignedOf<uint32_t>(value, at);
        else if (key == "body") {
            // parseHex does not know which field it reads, so its message is raised again with the
            // field's path.
            try {
                rules.body = parseHex(text(value, 4 * kMaxBody, at));
            } catch (const ConfigError& e) {
                fail(at, e.what());
            }
            // The text limit above counts characters and leaves room for separators. Unseparated
            // digits could still decode to twice kMaxBody, so the decoded size is checked as well.
            if (rules.body->size() > kMaxBody) fail(at, "body too long");
        } else if (!alsoAllowed.count(key)) fail(at, "unknown field");
    }
    return rules;
}

// Reads one object in two passes: its plain fields are the rules for all requests, and the nested
// "discovery" and "directed" objects hold the narrower ones. For example {"delayMs": 50,
// "discovery": {"silent": true}} sets all.delayMs and discovery.silent and leaves directed empty.
RuleLayer parseLayer(const json& fields, const std::string& where)
{
    requireObject(fields, where);
    RuleLayer layer;
    layer.all = parseRules(fields, where, {"discovery", "directed"});
    for (const char* kind : {"discovery", "directed"}) {
        if (!fields.contains(kind)) continue;
        const std::string at = where + "." + kind;
        // The nested objects get an empty alsoAllowed set, so a "discovery" inside a "directed" is
        // refused as an unknown field.
        requireObject(fields[kind], at);
        (std::string(kind) == "discovery" ? layer.discovery : layer.directed) =
            parseRules(fields[kind], at, {});
    }
    return layer;
}

// A text given as the hex of its bytes, for names JSON text cannot carry
// (invalid UTF-8, say). The bytes go out as they are.
std::string bytesFromHex(const json& value, size_t maxLength, const std::string& where)
{
    // Four characters per byte allow two digits and up to two separators. For a limit of 64 bytes
    // that is 256 characters, which without separators would decode to 128 bytes, hence the second
    // check on the decoded size.
    const std::string hex = text(value, 4 * maxLength, where);
    std::vector<uint8_t> bytes;
    try {
        bytes = parseHex(hex);
    } catch (const ConfigError& e) {
        fail(where, e.what());
    }
    if (bytes.size() > maxLength) fail(where, "longer than " + std::to_string(maxLength) + " bytes");
    // Building the string from iterators keeps zero bytes, at which a C string would end.
    return std::string(bytes.begin(), bytes.end());
}

// `waitMs` is one number for every action reply or an object of command
// codes and numbers.
void readWaitMs(const json& value, const std::string& where, FixedAnswers& answers)
{
    if (!value.is_object()) {
        answers.waitMs = unsignedOf<uint32_t>(value, where);
        return;
    }
    // In this form answers.waitMs is not touched, so commands that are not listed keep its default
    // of 0. Object keys are strings, so each code is wrapped in json to go through the same range
    // check as a value.
    for (const auto& [code, ms] : value.items()) {
        const std::string at = where + "." + code;
        answers.waitMsByCommand[unsignedOf<uint16_t>(json(code), at)] = unsignedOf<uint32_t>(ms, at);
    }
}

// What a camera is before its configuration says otherwise.
Camera defaultCamera()
{
    // The MAC stays all zero here. A listed camera must bring its own, and addGenerated writes one
    // into every copy.
    Camera camera;
    camera.model = "CamSim";
    camera.factorySettings.name = "Camera";
    camera.factorySettings.ip = parseIPv4("198.51.100.1");
    camera.factorySettings.mask = parseIPv4("255.255.255.0");
    camera.factorySettings.user = "admin";
    camera.supported = {0xA1, 0xA5};
    return camera;
}

// The fields that say which camera it is and what it reports of itself.
bool readIdentity(Camera& camera, const std::string& key, const json& value, const std::string& at)
{
    // This reader and the three after it share one contract: true means the key was theirs and has
    // been stored, false means that the next reader should be asked. A bad value is reported as an
    // error and not as false.
    if (key == "mac") {
        try {
            camera.mac = parseMac(text(value, 32, at));
        } catch (const ConfigError& e) {
            fail(at, e.what());
        }
    } else if (key == "model") camera.model = text(value, 32, at);
    else if (key == "flags1") camera.flags1 = unsignedOf<uint8_t>(value, at);
    else if (key == "flags2") camera.flags2 = unsignedOf<uint8_t>(value, at);
    else if (key == "identText1") camera.identText1 = text(value, 64, at);
    else if (key == "identText2") camera.identText2 = text(value, 64, at);
    else if (key == "identText3") camera.identText3 = text(value, 32, at);
    else if (key == "identWord") camera.identWord = unsignedOf<uint16_t>(value, at);
    else if (key == "identValue") camera.identValue = unsignedOf<uint32_t>(value, at);
    else if (key == "replyByBroadcast") camera.replyByBroadcast = boolean(value, at);
    else if (key == "supported") {
        if (!value.is_array()) fail(at, "expected a list of command codes");
        // The configured list replaces the default {0xA1, 0xA5} and does not extend it, so a list
        // that should still contain those codes has to name them.
        camera.supported.clear();
        for (size_t i = 0; i < value.size(); ++i)
            camera.supported.push_back(unsignedOf<uint16_t>(value[i], at + "[" + std::to_string(i) + "]"));
    } else return false;
    return true;
}

// The factory settings: what commands change and 0xAB brings back.
bool readSettings(CameraSettings& settings, const std::string& key, const json& value,
                  const std::string& at)
{
    // "name" and "nameHex" write the same member. parseCamera refuses a camera that has both, so
    // the order in which keys are visited cannot decide which one wins.
    if (key == "name") settings.name = text(value, 64, at);
    else if (key == "nameHex") settings.name = bytesFromHex(value, 64, at);
    else if (key == "ip") settings.ip = address(value, at);
    else if (key == "mask") settings.mask = address(value, at);
    else if (key == "gateway") settings.gateway = address(value, at);
    else if (key == "dns1") settings.dns1 = address(value, at);
    else if (key == "dns2") settings.dns2 = address(value, at);
    else if (key == "webPort") settings.webPort = unsignedOf<uint16_t>(value, at);
    else if (key == "dhcp") settings.dhcp = boolean(value, at);
    else if (key == "clock") {
        const std::string clock = text(value, 16, at);
        // The word "now" is stored as no clock at all, which makes the camera answer with the
        // host's time. Other text is kept as written, without a check that it is a time.
        settings.clock = clock == "now" ? std::nullopt : std::optional<std::string>(clock);
    } else if (key == "clockWord") settings.clockWord = unsignedOf<uint16_t>(value, at);
    else if (key == "clockByte") settings.clockByte = unsignedOf<uint8_t>(value, at);
    else if (key == "clockByte2") settings.clockByte2 = unsignedOf<uint8_t>(value, at);
    else if (key == "clockText2") settings.clockText2 = text(value, 64, at);
    else if (key == "user") settings.user = text(value, 1024, at);
    else if (key == "password") settings.password = text(value, 1024, at);
    else if (key == "advNetwork")
        settings.advNetwork = std::make_shared<const _LANDAPAdvNetworkSettings>(advNetworkFromJson(value, at));
    else if (key == "wireless")
        settings.wireless = std::make_shared<const _LANDAPWirelessSettings>(wirelessFromJson(value, at));
    else if (key == "simpleWireless")
        settings.simpleWireless =
            std::make_shared<const _LANDAPSimpleWireless>(simpleWirelessFromJson(value, at));
    else if (key == "tilvoEnabled") settings.tilvoEnabled = unsignedOf<uint8_t>(value, at);
    else return false;
    return true;
}

// What the camera answers that no command changes.
bool readAnswers(FixedAnswers& answers, const std::string& key, const json& value,
                 const std::string& at)
{
    // authErrorCode starts at 1 because 0 is the code that successful replies carry, and a refusal
    // with 0 would look like an accepted request.
    if (key == "clockRuns") answers.clockRuns = boolean(value, at);
    else if (key == "authErrorCode") answers.authErrorCode = static_cast<uint16_t>(integer(value, 1, 65535, at));
    else if (key == "lockAfter") answers.lockAfter = unsignedOf<uint32_t>(value, at);
    else if (key == "resultValue") answers.resultValue = unsignedOf<uint32_t>(value, at);
    else if (key == "waitMs") readWaitMs(value, at, answers);
    else if (key == "ddnsProviders") answers.ddnsProviders = text(value, 200, at);
    else if (key == "providerListLength") answers.providerListLength = unsignedOf<uint8_t>(value, at);
    else if (key == "wirelessCapability") answers.wirelessCapability = capabilityFromJson(value, at);
    else if (key == "stations") answers.stations = stationsFromJson(value, at);
    else if (key == "associatedStatus") answers.associatedStatus = associatedStatusFromJson(value, at);
    else if (key == "networkStatus") answers.networkStatus = networkStatusFromJson(value, at);
    else if (key == "tilvoUrl") answers.tilvoUrl = text(value, 64, at);
    else if (key == "tilvoProcState") answers.tilvoProcState = procStateFromJson(value, at);
    else return false;
    return true;
}

// How it misbehaves, and its configured answers to single commands.
bool readRules(Camera& camera, const std::string& key, const json& value, const std::string& at)
{
    // Each entry under "commands" has the same form as "faults", so it can tell discovery from
    // directed requests too. An empty object is still stored, and its mere presence makes the
    // camera answer that command.
    if (key == "faults") camera.faults = parseLayer(value, at);
    else if (key == "commands") {
        requireObject(value, at);
        for (const auto& [code, entry] : value.items()) {
            const std::string entryAt = at + "." + code;
            camera.commands[unsignedOf<uint16_t>(json(code), entryAt)] = parseLayer(entry, entryAt);
        }
    } else return false;
    return true;
}

// Turns one merged object into a camera by starting from defaultCamera and offering each field to
// the four readers in turn. `where` is the path that error messages begin with.
Camera parseCamera(const json& fields, const std::string& where, bool needMac)
{
    requireObject(fields, where);
    if (needMac && !fields.contains("mac")) fail(where, "a camera needs a \"mac\"");
    if (fields.contains("name") && fields.contains("nameHex"))
        fail(where + ".nameHex", "a camera takes \"name\" or \"nameHex\", not both");
    Camera camera = defaultCamera();
    // Camera holds its answers as pointer to const, so they are filled through this writable
    // pointer first and handed over when complete.
    auto answers = std::make_shared<FixedAnswers>();
    readFields(fields, where, [&](const std::string& key, const json& value, const std::string& at) {
        // The chain stops at the first reader that takes the key. If none does, the lambda returns
        // false and the key counts as unknown. A new field belongs in just one reader, since a
        // later one would never see it.
        return readIdentity(camera, key, value, at) ||
               readSettings(camera.factorySettings, key, value, at) ||
               readAnswers(*answers, key, value, at) || readRules(camera, key, value, at);
    });
    camera.answers = std::move(answers);
    return camera;
}

// Appends `count` cameras that differ only in MAC, address and name. The group's keys are split in
// two: those that steer the generation, and those that patch the defaults like the fields of a
// listed camera.
void addGenerated(const json& defaults, const json& group, const std::string& where,
                  std::vector<Camera>& cameras)
{
    requireObject(group, where);
    static const std::set<std::string> generatorKeys = {"count", "macBase", "ipBase", "namePrefix",
                                                         "firstNumber"};
    json generator = json::object();
    json patch = json::object();
    for (const auto& [key, value] : group.items()) {
        if (key == "mac" || key == "ip" || key == "name" || key == "nameHex")
            fail(where + "." + key, "generated cameras take macBase, ipBase and namePrefix instead");
        (generatorKeys.count(key) ? generator : patch)[key] = value;
    }
    json fields = defaults;
    fields.merge_patch(patch);
    // The defaults may carry these four. They are dropped because the loop below gives each camera
    // its own, and a default "name" has no meaning for a numbered group.
    fields.erase("mac");
    fields.erase("ip");
    fields.erase("name");
    fields.erase("nameHex");

    // The group is parsed once and then copied, so its cameras share one FixedAnswers and one copy
    // of each settings record. No MAC is required yet.
    const Camera model = parseCamera(fields, where, false);
    // The fallbacks are JSON values too, so given and default values pass through the same checks.
    const uint32_t count = unsignedOf<uint32_t>(generator.value("count", json(1)), where + ".count", 1000000);
    const std::string macBase = text(generator.value("macBase", json("02:00:00:00:00:01")), 32, where + ".macBase");
    const std::string ipBase = text(generator.value("ipBase", json("198.51.100.1")), 32, where + ".ipBase");
    const std::string prefix = text(generator.value("namePrefix", json("Camera ")), 64, where + ".namePrefix");
    const uint32_t first = unsignedOf<uint32_t>(generator.value("firstNumber", json(1)), where + ".firstNumber");

    // The six bytes are packed into one number, first byte highest, so that adding k carries
    // across bytes: 02:00:00:00:00:ff plus 1 is 02:00:00:00:01:00.
    uint64_t mac = 0;
    try {
        for (unsigned char byte : parseMac(macBase).addr) mac = (mac << 8) | byte;
    } catch (const ConfigError& e) {
        fail(where + ".macBase", e.what());
    }
    const uint32_t ip = ntohl(address(json(ipBase), where + ".ipBase"));
    for (uint32_t k = 0; k < count; ++k) {
        Camera camera = model;
        const uint64_t m = mac + k;
        // Unpacks in the same order: i = 0 takes the bits from 40 up, i = 5 the lowest eight.
        for (int i = 0; i < 6; ++i) camera.mac.addr[i] = static_cast<unsigned char>(m >> (8 * (5 - i)));
        camera.factorySettings.ip = htonl(ip + k);
        camera.factorySettings.name = prefix + std::to_string(first + k);
        // Checked for each name because the number grows: a prefix of 62 bytes fits with 99 but
        // not with 100.
        if (camera.factorySettings.name.size() > 64) fail(where + ".namePrefix", "names longer than 64 bytes");
        cameras.push_back(std::move(camera));
    }
}

}  // namespace

// Listed cameras come first in the result and generated groups follow, both in document order. A
// document with neither gives an empty list.
std::vector<Camera> camerasFromJson(const json& config)
{
    requireObject(config, "config");
    for (const auto& [key, value] : config.items()) {
        if (key != "defaults" && key != "cameras" && key != "generate") fail("config." + key, "unknown field");
    }
    // Only the type is checked here. The fields in the defaults are read after merging, so a bad
    // one is reported under the path of the camera or group that inherits it.
    const json defaults = config.value("defaults", json::object());
    requireObject(defaults, "defaults");

    std::vector<Camera> cameras;
    if (config.contains("cameras")) {
        const json& list = config["cameras"];
        if (!list.is_array()) fail("cameras", "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string where = "cameras[" + std::to_string(i) + "]";
            requireObject(list[i], where);
            json fields = defaults;
            // The camera's own name, in either form, replaces the default one.
            if (list[i].contains("name") || list[i].contains("nameHex")) {
                // Without this, a default "name" and a camera's "nameHex" would both survive the
                // merge, and parseCamera would refuse the camera for having two names.
                fields.erase("name");
                fields.erase("nameHex");
            }
            // A merge patch goes into nested objects field by field but replaces lists whole, and
            // null removes a key. A camera can thus change one rule inside the default "faults",
            // or write "faults": null to be rid of them.
            fields.merge_patch(list[i]);
            cameras.push_back(parseCamera(fields, where, true));
        }
    }
    if (config.contains("generate")) {
        const json& generate = config["generate"];
        // A single group may stand without a list around it. Its error paths then carry no index.
        if (generate.is_array()) {
            for (size_t i = 0; i < generate.size(); ++i)
                addGenerated(defaults, generate[i], "generate[" + std::to_string(i) + "]", cameras);
        } else {
            addGenerated(defaults, generate, "generate", cameras);
        }
    }
    return cameras;
}

// Takes colons or dashes between the bytes, and one or two digits for each, so 2:0:0:0:0:1 is read
// as 02:00:00:00:00:01.
MAC_ADDR parseMac(const std::string& text)
{
    MAC_ADDR mac{};
    unsigned b[6];
    char end;
    // The last %c is there to fail: text that ends after the sixth byte yields 6 conversions,
    // while a trailing character makes it 7 and is refused. The separators are matched but not
    // counted.
    if (std::sscanf(text.c_str(), "%2x%*1[:-]%2x%*1[:-]%2x%*1[:-]%2x%*1[:-]%2x%*1[:-]%2x%c", &b[0], &b[1],
                    &b[2], &b[3], &b[4], &b[5], &end) != 6)
        throw ConfigError("not a MAC address: " + text);
    for (int i = 0; i < 6; ++i) mac.addr[i] = static_cast<unsigned char>(b[i]);
    return mac;
}

std::string formatMac(const MAC_ADDR& mac)
{
    // Six pairs of digits and five colons are 17 characters, plus the terminating zero.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac.addr[0], mac.addr[1],
                  mac.addr[2], mac.addr[3], mac.addr[4], mac.addr[5]);
    return text;
}

uint32_t parseIPv4(const std::string& text)
{
    in_addr a{};
    // inet_pton takes only the full dotted form with four decimal parts and leaves the result in
    // network order.
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) throw ConfigError("not an IPv4 address: " + text);
    return a.s_addr;
}

// Separators are removed before digits are paired, so "0 1:02" reads as 01 02. Empty text gives no
// bytes. An "0x" prefix is refused, because x is not a hex digit.
std::vector<uint8_t> parseHex(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == '\t' || c == '\n') continue;
        // The cast matters: isxdigit is undefined for negative values, which plain char can have
        // for non-ASCII bytes.
        if (!std::isxdigit(static_cast<unsigned char>(c))) throw ConfigError("not hex: " + text);
        digits += c;
    }
    // Refused here so that the loop below can rely on every pair being complete.
    if (digits.size() % 2) throw ConfigError("odd number of hex digits");
    std::vector<uint8_t> bytes(digits.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(std::stoul(digits.substr(2 * i, 2), nullptr, 16));
    return bytes;
}

}  // namespace camsim
