// What a fault scenario measured, for the report: how many calls of each
// kind succeeded, the longest one against its bound, and how many answers
// came from the wrong camera. Written as one JSON line to the file that
// QVF_FAULT_FIGURES names, when it is set.
#pragma once

#include <chrono>
#include <map>
#include <string>

struct CallFigures {
    int calls = 0;
    int succeeded = 0;
    double maxSeconds = 0;
    double boundSeconds = 0;
};

class Figures {
public:
    explicit Figures(std::string scenario) : scenario_(std::move(scenario)) {}
    // Writes the line.
    ~Figures();

    void Call(const std::string& kind, double boundSeconds, bool succeeded, double seconds);
    // Times `call` and records it: it returns whether it succeeded, and sets
    // its flag when what it reported belongs to another camera.
    template <typename Measured>
    void Time(const std::string& kind, double boundSeconds, Measured call)
    {
        const auto start = std::chrono::steady_clock::now();
        bool wrong = false;
        const bool ok = call(wrong);
        Call(kind, boundSeconds, ok,
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (wrong)
            WrongCamera();
    }
    void WrongCamera() { ++wrongCamera_; }
    void Note(const std::string& what, const std::string& value) { notes_[what] = value; }

    const std::map<std::string, CallFigures>& Calls() const { return calls_; }
    int WrongCameraCount() const { return wrongCamera_; }

private:
    std::string scenario_;
    std::map<std::string, CallFigures> calls_;
    std::map<std::string, std::string> notes_;
    int wrongCamera_ = 0;
};
