// --model and --sort over the cameras of a search.
#include "CameraSelection.h"

#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <cctype>

#include "ExitStatus.h"
#include "FixedText.h"
#include "Ipv4.h"
#include "Validation.h"

namespace {

// Addresses sort by their value, so 192.0.2.9 comes before 192.0.2.10.
uint32_t AddressValue(const Camera& camera)
{
    // An address that does not parse counts as the largest value, so its camera sorts to the end
    // instead of stopping the sort.
    return ParseIpv4(FieldText(camera.info.ipAddress)).value_or(UINT32_MAX);
}

bool IsDigit(char c)
{
    // The cast matters for bytes above 0x7F, as in UTF-8 names: where char is signed they are
    // negative, and std::isdigit is undefined for such values.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// -1, 0 or 1 as `a` orders before, with or after `b`, naturally.
int NaturalCompare(const std::string& a, const std::string& b)
{
    // Each name has its own position, because equal numbers can differ in length: "Pole 02" and
    // "Pole 2" stay in step after the digits with i one ahead of j.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Leading zeros aside, a longer run of digits is the larger number.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            // A run of nothing but zeros is now empty, so "0" and "00" compare equal here.
            size_t endA = i, endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            // In "Pole 2" and "Pole 10" the runs are 1 and 2 digits long, which settles it as -1.
            // No number is ever built, so a run of any length cannot overflow.
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            // Runs of equal length without leading zeros order as text just as they do as numbers:
            // "12" before "15".
            if (const int digits = a.compare(i, endA - i, b, j, endB - j))
                return digits < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        // A digit facing a character that is not one also ends up here, and the two order by
        // character code.
        const int lowerA = std::tolower(static_cast<unsigned char>(a[i]));
        const int lowerB = std::tolower(static_cast<unsigned char>(b[j]));
        if (lowerA != lowerB)
            return lowerA < lowerB ? -1 : 1;
        ++i;
        ++j;
    }
    // One name ran out while all before was equal: the shorter goes first, "Pole" before "Pole 2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b)
{
    // The tie-break compares bytes: "Pole 02" and "Pole 2" give 0 above, and '0' before '2' then
    // puts "Pole 02" first. Only identical strings are left as equals.
    const int natural = NaturalCompare(a, b);
    // Names equal but for case or leading zeros still get one order.
    return natural != 0 ? natural < 0 : a < b;
}

bool ModelMatches(const std::string& model, const std::string& pattern)
{
    // A glob has to match the whole model name, so "QV-" finds what starts so while "*QV-" finds
    // only what ends so. An error from fnmatch counts as no match.
    if (pattern.find_first_of("*?[") != std::string::npos)
        return fnmatch(pattern.c_str(), model.c_str(), FNM_CASEFOLD) == 0;
    // An empty pattern is a prefix of every model and so matches them all.
    return model.size() >= pattern.size() &&
           strncasecmp(model.c_str(), pattern.c_str(), pattern.size()) == 0;
}

void SelectionOptions::Define(CLI::App& command)
{
    command.add_option("--model,-m", model,
                       "only cameras whose model starts so, or matches it as a glob like "
                       "'QV-*' (any case)");
    // With ignore_case, IsMember replaces what was typed by the member it matched: "Address" is
    // stored as "address". Apply relies on that when it compares exactly.
    command.add_option("--sort", sort, "order: index (as they answered), address, name or mac")
        ->check(CLI::IsMember({"index", "address", "name", "mac"}, CLI::ignore_case));
}

std::vector<Camera> SelectionOptions::Apply(std::vector<Camera> cameras) const
{
    // The vector is the caller's copy, so it can be thinned and sorted in place.
    if (!model.empty())
        cameras.erase(std::remove_if(cameras.begin(), cameras.end(),
                                     [&](const Camera& camera) {
                                         return !ModelMatches(FieldText(camera.info.modelName),
                                                              model);
                                     }),
                      cameras.end());
    // Makes a comparison for the sort out of a function that gives a camera's key.
    auto by = [](auto key) {
        return [key](const Camera& a, const Camera& b) { return key(a) < key(b); };
    };
    // "index" has no branch of its own: it leaves the cameras in the order they were passed in.
    if (sort == "address")
        std::stable_sort(cameras.begin(), cameras.end(), by(AddressValue));
    else if (sort == "name")
        std::stable_sort(cameras.begin(), cameras.end(), [](const Camera& a, const Camera& b) {
            return NaturalLess(a.name, b.name);
        });
    else if (sort == "mac")
        std::stable_sort(cameras.begin(), cameras.end(),
                         by([](const Camera& camera) { return camera.mac; }));
    return cameras;
}

void BatchSelection::Define(CLI::App& command, bool everyByDefault)
{
    everyByDefault_ = everyByDefault;
    command
        .add_option("CAMERA", named,
                    everyByDefault ? "hardware addresses or indexes in the search; none: every "
                                     "camera"
                                   : "hardware address (like 00:00:5e:00:53:01) or index in the "
                                     "search; any number")
        ->check(CameraArgument());
    // Without --all on the command line `all` stays false, and Check goes by everyByDefault_
    // instead.
    if (!everyByDefault)
        command.add_flag("--all", all, "every camera of the search");
    selection.Define(command);
}

void BatchSelection::Check(const std::string& command) const
{
    if (named.empty() && !all && selection.model.empty() && !everyByDefault_)
        throw UsageError(command + ": name the camera, or several, or give --model or --all");
}

std::vector<Camera> BatchSelection::Apply(const Session& session,
                                          const std::vector<Camera>& searched) const
{
    std::vector<Camera> chosen;
    // Covers --all, --model alone and every camera by default alike. The loop below then has
    // nothing to do.
    if (named.empty())
        chosen = searched;
    for (const std::string& text : named) {
        const CameraSelector selector = ParseCameraSelector(text);
        // A selector holds either a hardware address, compared in the text form that Camera::mac
        // has, or an index of this search.
        auto found = std::find_if(searched.begin(), searched.end(), [&](const Camera& camera) {
            return selector.mac ? camera.mac == FormatHardwareAddress(selector.mac->data())
                                : camera.index == selector.index;
        });
        // One missing camera stops the whole selection, before a job is planned for any of the
        // others.
        if (found == searched.end())
            throw session.NotAmongTheFound("No camera " + text + " answered the search; " +
                                           std::to_string(searched.size()) +
                                           " other camera(s) did. 'camfinder search' lists "
                                           "them. Nothing was sent.");
        // The same camera may be named twice, say by index and by hardware address. It is taken
        // once, so that a batch does not give it two jobs.
        if (std::none_of(chosen.begin(), chosen.end(),
                         [&](const Camera& camera) { return camera.mac == found->mac; }))
            chosen.push_back(*found);
    }
    // --model narrows the named cameras too, and --sort replaces the order in which they were
    // named.
    chosen = selection.Apply(chosen);
    if (chosen.empty())
        throw session.NotAmongTheFound(std::to_string(searched.size()) +
                                       " camera(s) answered, none of the model '" +
                                       selection.model + "'.");
    return chosen;
}

const char* ReachOfCamera(const Camera& camera, const std::vector<Camera>& searched,
                          const std::vector<HostAddress>& host)
{
    const std::string address = FieldText(camera.info.ipAddress);
    // The camera is itself in `searched`, so its own entry is passed over by hardware address;
    // otherwise every address would look shared.
    const bool shared = std::any_of(searched.begin(), searched.end(), [&](const Camera& other) {
        return other.mac != camera.mac && FieldText(other.info.ipAddress) == address;
    });
    // An empty adapter name means there is no adapter to judge by, which ReachOf is told with a
    // null pointer.
    return ReachName(ReachOf(address, camera.adapter.empty() ? nullptr : &camera.adapterInfo,
                             shared, host));
}
