// The fleet's metrics, named and typed as Prometheus's conventions ask:
// the qvffinder_ prefix, base units (seconds), _total for counters, a
// timestamp rather than an age, and build information as an _info gauge.
#include "FleetMetrics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Number of bytes of the UTF-8 sequence at `at`, or 0 when it is not one.
size_t Utf8Length(const std::string& text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The high bits of the lead byte give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3
    // and 11110xxx is 4. A continuation byte such as 0x80 fits none of them and gives 0.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3
                                    : (lead >> 3) == 0x1e ? 4 : 0;
    // This bound comes before the later bytes are read: a lead byte 0xe2 in the last position
    // would need two bytes past the end, so it counts as no sequence.
    if (length == 0 || at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    if ((length == 2 && lead < 0xc2) || (length == 3 && lead == 0xe0 && byte(at + 1) < 0xa0) ||
        (length == 3 && lead == 0xed && byte(at + 1) >= 0xa0) ||
        (length == 4 && lead == 0xf0 && byte(at + 1) < 0x90) ||
        (length == 4 && (lead > 0xf4 || (lead == 0xf4 && byte(at + 1) >= 0x90))))
        return 0;
    return length;
}

// The shortest text that reads back as `value`.
std::string Number(double value)
{
    char text[32];
    // 17 significant digits are enough to read any double back exactly, so the last pass needs no
    // check. 0.1 already passes at 15 digits as "0.1", while 0.1 + 0.2 fails at 15 and 16 and ends
    // as "0.30000000000000004". NaN never compares equal, so it too leaves the loop with the text
    // of the last pass.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// Writes the metrics of one family: its HELP and TYPE lines, then samples.
class Family {
public:
    // The head goes out on construction and samples are appended to the end of the same string, so
    // a family's samples must all be written before the next Family is made.
    Family(std::string& out, const char* name, const char* type, const char* help)
        : out_(out), name_(name)
    {
        out_ += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
    }

    // Label values are escaped here, but label names and the metric's name go out as given.
    // Without labels the braces are left out too, as in "name 3".
    void Sample(const std::vector<std::pair<const char*, std::string>>& labels, double value)
    {
        out_ += name_;
        if (!labels.empty()) {
            out_ += "{";
            for (size_t i = 0; i < labels.size(); ++i)
                out_ += std::string(i ? "," : "") + labels[i].first + "=\"" +
                        PrometheusLabelValue(labels[i].second) + "\"";
            out_ += "}";
        }
        out_ += " " + Number(value) + "\n";
    }

private:
    std::string& out_;
    // Kept as a pointer, not copied: the name must outlive the Family, which the string literals
    // passed in Metrics do.
    const char* name_;
};

}  // namespace

std::string PrometheusLabelValue(const std::string& text)
{
    std::string value;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8Length(text, at);
        if (length == 0) {
            // The three bytes are U+FFFD in UTF-8. Only one input byte is skipped, so decoding
            // resumes at the very next one: 0xe2 followed by "A" becomes U+FFFD and then "A".
            value += "\xef\xbf\xbd";
            ++at;
            continue;
        }
        const char c = text[at];
        // Lead bytes of longer sequences are 0xc2 or above, so these comparisons can match only
        // one-byte characters and never cut a sequence apart.
        if (c == '\\')
            value += "\\\\";
        else if (c == '"')
            value += "\\\"";
        else if (c == '\n')
            value += "\\n";
        else
            value.append(text, at, length);
        at += length;
    }
    return value;
}

Fleet::Fleet(std::string version, std::string libraryVersion, double forgetAfterSeconds,
             size_t maxCameras)
    : version_(std::move(version)),
      libraryVersion_(std::move(libraryVersion)),
      forgetAfter_(forgetAfterSeconds),
      maxCameras_(maxCameras)
{
}

void Fleet::Record(const SearchRound& round)
{
    // All cameras go down first and those in the round come up again below; one that stayed silent
    // keeps its last details and its old lastHeard.
    for (auto& [mac, known] : cameras_)
        known.up = false;
    for (const HeardCamera& camera : round.cameras) {
        // A new hardware address gets its entry here. If a round lists the same one twice, the
        // later entry stands.
        Known& known = cameras_[camera.mac];
        known.camera = camera;
        known.lastHeard = round.endedAt;
        known.up = true;
    }
    last_ = round;
    ++searches_;
    // The running sum feeds the counter, while the round's own number stays in last_ for the
    // gauge.
    lostAnswers_ += round.lostAnswers;
    // Runs after the update, with the round's end as the present, so a camera just heard has age
    // 0. Nothing is forgotten between searches, because this is the only call.
    Forget(round.endedAt);
}

void Fleet::Forget(double now)
{
    // erase returns the next iterator, which keeps the walk valid. The comparison is strict: with
    // a limit of 3600, a camera silent for exactly 3600 seconds stays.
    for (auto it = cameras_.begin(); it != cameras_.end();)
        it = now - it->second.lastHeard > forgetAfter_ ? cameras_.erase(it) : std::next(it);
    // The limit is applied to what the age check left. Each pass scans the whole map and removes
    // one camera; among equal times the lowest hardware address goes first, since min_element
    // returns the first minimum in map order.
    while (cameras_.size() > maxCameras_) {
        auto oldest = std::min_element(cameras_.begin(), cameras_.end(), [](auto& a, auto& b) {
            return a.second.lastHeard < b.second.lastHeard;
        });
        cameras_.erase(oldest);
    }
}

std::string Fleet::Metrics() const
{
    std::string out;
    // These labels are part of a series' identity in Prometheus, so a camera that changes its name
    // or address starts a new series.
    const auto cameraLabels = [](const HeardCamera& camera) {
        return std::vector<std::pair<const char*, std::string>>{
            {"mac", camera.mac}, {"name", camera.name}, {"model", camera.model},
            {"address", camera.address}, {"adapter", camera.adapter}};
    };

    Family up(out, "qvffinder_camera_up", "gauge",
              "Whether the camera answered the latest search (1) or was heard before but not "
              "then (0).");
    for (const auto& [mac, known] : cameras_)
        up.Sample(cameraLabels(known.camera), known.up ? 1 : 0);
    Family heard(out, "qvffinder_camera_last_heard_timestamp_seconds", "gauge",
                 "When the camera last answered a search, in seconds since 1970; time() minus "
                 "it is how long it has been silent.");
    for (const auto& [mac, known] : cameras_)
        heard.Sample(cameraLabels(known.camera), known.lastHeard);

    std::map<std::string, int> perAdapter;
    // Starting at 0 gives an adapter that was searched but heard nothing a sample of 0. One that
    // was left out gets no sample here unless a camera names it.
    for (const auto& [name, searched] : last_.adapters)
        if (searched)
            perAdapter[name] = 0;
    std::map<std::pair<std::string, std::string>, int> holders;  // (adapter, address)
    for (const HeardCamera& camera : last_.cameras) {
        ++perAdapter[camera.adapter];
        ++holders[{camera.adapter, camera.address}];
    }
    Family cameras(out, "qvffinder_adapter_cameras", "gauge",
                   "Cameras the latest search heard through the host's adapter.");
    for (const auto& [adapter, count] : perAdapter)
        cameras.Sample({{"adapter", adapter}}, count);
    Family searched(out, "qvffinder_adapter_searched", "gauge",
                    "Whether the latest search went out of the host's adapter (1) or left it "
                    "out (0: down, no carrier, no IPv4 address, or the request could not be "
                    "sent).");
    for (const auto& [adapter, wasSearched] : last_.adapters)
        searched.Sample({{"adapter", adapter}}, wasSearched ? 1 : 0);

    int conflicts = 0;
    // Counts addresses, not cameras: three cameras sharing one address on one adapter add 1 here
    // and give a sample of 3 in the next family. The same address on two adapters is two keys and
    // no conflict.
    for (const auto& [where, count] : holders)
        conflicts += count > 1;
    Family conflicted(out, "qvffinder_address_conflicts", "gauge",
                      "Addresses that two or more hardware addresses answered the latest search "
                      "with, on one adapter's network.");
    conflicted.Sample({}, conflicts);
    Family conflict(out, "qvffinder_address_conflict_cameras", "gauge",
                    "Hardware addresses that answered the latest search with this address on "
                    "this adapter's network, for each address that more than one did.");
    for (const auto& [where, count] : holders)
        if (count > 1)
            conflict.Sample({{"adapter", where.first}, {"address", where.second}}, count);

    Family duration(out, "qvffinder_search_duration_seconds", "gauge",
                    "How long the latest search of the host's adapters took.");
    // Before the first search last_ holds only defaults, so the family has its head but no sample;
    // a 0 would look like a measurement.
    if (searches_ > 0)
        duration.Sample({}, last_.seconds);
    Family when(out, "qvffinder_search_last_timestamp_seconds", "gauge",
                "When the latest search ended, in seconds since 1970.");
    if (searches_ > 0)
        when.Sample({}, last_.endedAt);
    Family count(out, "qvffinder_searches_total", "counter", "Searches since the exporter started.");
    // The conversion to double is exact up to 2^53.
    count.Sample({}, static_cast<double>(searches_));

    Family lost(out, "qvffinder_search_lost_answers", "gauge",
                "Answers the latest search lost because its receive buffers were full, after "
                "asking again; cameras among them may be missing.");
    if (searches_ > 0)
        lost.Sample({}, last_.lostAnswers);
    Family lostTotal(out, "qvffinder_search_lost_answers_total", "counter",
                     "Answers the searches lost because their receive buffers were full, after "
                     "asking again, since the exporter started.");
    lostTotal.Sample({}, static_cast<double>(lostAnswers_));

    Family build(out, "qvffinder_exporter_build_info", "gauge",
                 "The exporter's version and the version of the finder library it runs on.");
    // The value is constantly 1; the information is in the labels.
    build.Sample({{"version", version_}, {"library_version", libraryVersion_}}, 1);
    return out;
}
