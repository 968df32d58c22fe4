// The cameras the exporter's searches heard, remembered between searches,
// and their metrics in the Prometheus text format.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// A camera as one search heard it.
struct HeardCamera {
    std::string mac;  // "00:00:5e:00:53:01"
    std::string name;
    std::string model;
    std::string address;
    std::string adapter;  // the host's adapter its answer came in on
};

// One search of the host's adapters.
struct SearchRound {
    std::vector<HeardCamera> cameras;
    // The adapters the search went out of (true) or left out for a reason.
    std::vector<std::pair<std::string, bool>> adapters;
    double seconds = 0;   // how long the search took
    double endedAt = 0;   // Unix time, seconds
    // Answers the kernel dropped for want of receive buffer that the
    // search, having asked again, still lost (QVFGetSearchLostAnswers).
    unsigned lostAnswers = 0;
};

class Fleet {
public:
    // A camera not heard for `forgetAfterSeconds` is dropped, and so are the
    // longest unheard ones past `maxCameras`: a network that kept making up
    // new hardware addresses cannot grow the exporter without end.
    Fleet(std::string version, std::string libraryVersion, double forgetAfterSeconds,
          size_t maxCameras);

    void Record(const SearchRound& round);
    // Every metric as a scrape of /metrics gets it.
    std::string Metrics() const;

private:
    struct Known {
        HeardCamera camera;  // as last heard
        double lastHeard = 0;
        bool up = false;
    };

    void Forget(double now);

    std::string version_;
    std::string libraryVersion_;
    double forgetAfter_;
    size_t maxCameras_;
    std::map<std::string, Known> cameras_;  // by hardware address
    SearchRound last_;
    unsigned long long searches_ = 0;
    unsigned long long lostAnswers_ = 0;
};

// A label value as the text format takes it: valid UTF-8 (other bytes
// become U+FFFD), with backslash, double quote and line feed escaped.
std::string PrometheusLabelValue(const std::string& text);
