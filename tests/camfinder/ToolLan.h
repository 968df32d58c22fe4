// The virtual LAN of camfinder's end-to-end tests: camsim's cameras on the
// camera hosts, camfinder run from the finder's namespace, its JSON read,
// and camsim's log counted by camera and command.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ToolRun.h"
#include "VirtualLan.h"

inline const std::string kPassword = "s3cret-Pa55";
// The cameras' credentials, as a script would hand them over.
inline const std::map<std::string, std::string> kCredentials = {
    {"CAMFINDER_PASSWORD", kPassword}};

// One camera of camsim's configuration, signed in as admin with kPassword.
inline nlohmann::json Camera(const std::string& mac, const std::string& name,
                             const std::string& ip, const std::string& model = "QV-100")
{
    return {{"mac", mac},     {"name", name},       {"model", model},
            {"ip", ip},       {"mask", "255.255.255.0"}, {"gateway", "192.0.2.1"},
            {"user", "admin"}, {"password", kPassword}};
}

// The values of `key` in each row, strings as they are, others as JSON.
inline std::vector<std::string> Column(const nlohmann::json& rows, const std::string& key)
{
    std::vector<std::string> values;
    for (const nlohmann::json& row : rows)
        values.push_back(row[key].is_string() ? row[key].get<std::string>() : row[key].dump());
    return values;
}

class ToolLan : public ::testing::Test {
protected:
    void MakeLan(int hosts = 1) { lan = std::make_unique<VirtualLan>(hosts); }

    void Start(const nlohmann::json& config, int host = 1)
    {
        lan->startCamsim(host, config.dump());
    }

    // camfinder with `args`, given `input` or else the fixture's own.
    ProcessResult Run(const std::vector<std::string>& args) const { return Run(args, input); }
    ProcessResult Run(const std::vector<std::string>& args, const ToolInput& given) const
    {
        return RunTool(lan->namespaceOf("f"), args, given);
    }

    // Runs in the background, for runs that share the LAN's time.
    std::future<ProcessResult> Launch(const std::vector<std::string>& args) const
    {
        return Launch(args, input);
    }
    std::future<ProcessResult> Launch(const std::vector<std::string>& args,
                                      const ToolInput& given) const
    {
        return std::async(std::launch::async, [this, args, given] { return Run(args, given); });
    }

    static nlohmann::json Parse(const ProcessResult& result)
    {
        try {
            return nlohmann::json::parse(result.out);
        } catch (const nlohmann::json::exception& e) {
            ADD_FAILURE() << "not JSON: " << e.what() << "\n" << result.out << result.err;
            return nlohmann::json();
        }
    }

    // Requests camsim on `host` received for the camera `mac`, of `command`
    // (0: any).
    size_t RequestsTo(const std::string& mac, uint16_t command = 0, int host = 1) const
    {
        std::vector<uint8_t> wanted;
        for (size_t i = 0; i < mac.size(); i += 3)
            wanted.push_back(static_cast<uint8_t>(std::stoul(mac.substr(i, 2), nullptr, 16)));
        size_t count = 0;
        for (const LoggedDatagram& d : lan->cameraLog(host))
            if (d.bytes.size() >= 12 && std::equal(wanted.begin(), wanted.end(), &d.bytes[6]) &&
                (command == 0 || (d.bytes[4] | (d.bytes[5] << 8)) == command))
                ++count;
        return count;
    }

    std::unique_ptr<VirtualLan> lan;
    ToolInput input;  // what a run is given unless it says otherwise
};
