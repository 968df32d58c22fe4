// --model and --sort over the cameras of a search.
#include "CameraSelection.h"

#include <arpa/inet.h>
#include <fnmatch.h>
#include <strings.h>

#include <algorithm>

#include "FixedText.h"

namespace {

// Addresses sort by their value, so 192.0.2.9 comes before 192.0.2.10.
uint32_t AddressValue(const Camera& camera)
{
    in_addr address{};
    if (inet_pton(AF_INET, FieldText(camera.info.ipAddress).c_str(), &address) != 1)
        return UINT32_MAX;
    return ntohl(address.s_addr);
}

}  // namespace

bool ModelMatches(const std::string& model, const std::string& pattern)
{
    if (pattern.find_first_of("*?[") != std::string::npos)
        return fnmatch(pattern.c_str(), model.c_str(), FNM_CASEFOLD) == 0;
    return model.size() >= pattern.size() &&
           strncasecmp(model.c_str(), pattern.c_str(), pattern.size()) == 0;
}

void SelectionOptions::Define(CLI::App& command)
{
    command.add_option("--model,-m", model,
                       "only cameras whose model starts so, or matches it as a glob like "
                       "'QV-*' (any case)");
    command.add_option("--sort", sort, "order: index (as they answered), address, name or mac")
        ->check(CLI::IsMember({"index", "address", "name", "mac"}, CLI::ignore_case));
}

std::vector<Camera> SelectionOptions::Apply(std::vector<Camera> cameras) const
{
    if (!model.empty())
        cameras.erase(std::remove_if(cameras.begin(), cameras.end(),
                                     [&](const Camera& camera) {
                                         return !ModelMatches(FieldText(camera.info.modelName),
                                                              model);
                                     }),
                      cameras.end());
    auto by = [](auto key) {
        return [key](const Camera& a, const Camera& b) { return key(a) < key(b); };
    };
    if (sort == "address")
        std::stable_sort(cameras.begin(), cameras.end(), by(AddressValue));
    else if (sort == "name")
        std::stable_sort(cameras.begin(), cameras.end(),
                         by([](const Camera& camera) { return camera.name; }));
    else if (sort == "mac")
        std::stable_sort(cameras.begin(), cameras.end(),
                         by([](const Camera& camera) { return camera.mac; }));
    return cameras;
}
