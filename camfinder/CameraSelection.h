// Choosing and ordering the cameras of a search: --model and --sort, shared
// by the commands that list or change several cameras, and the cameras a
// batch works on.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Ipv4.h"
#include "Session.h"

// A model name matches a pattern with * ? [...] as a shell glob, or one
// without as a prefix; both ignore case.
bool ModelMatches(const std::string& model, const std::string& pattern);

// Names in the order people count: "Pole 2" before "Pole 10". Runs of
// digits compare by their value, letters without regard to case.
bool NaturalLess(const std::string& a, const std::string& b);

struct SelectionOptions {
    std::string model;
    std::string sort = "index";

    void Define(CLI::App& command);
    // The cameras of the model, in the order asked for; the order is stable,
    // so cameras that compare equal keep the order of their answers.
    std::vector<Camera> Apply(std::vector<Camera> cameras) const;
};

// Whether this host can reach `camera` at its address ("reachable",
// "other-network", ...), on the adapter it answered on; `searched`: the
// cameras of the search, for a shared address.
const char* ReachOfCamera(const Camera& camera, const std::vector<Camera>& searched,
                          const std::vector<HostAddress>& host);

// The cameras a batch works on: those named (hardware addresses or search
// indexes), or every camera of the search with --all, or of --model's model.
struct BatchSelection {
    std::vector<std::string> named;
    bool all = false;
    SelectionOptions selection;

    // `everyByDefault`: no camera named means every camera (for reading).
    void Define(CLI::App& command, bool everyByDefault = false);
    // Whether the command line names more than one camera.
    bool Many() const { return named.size() > 1 || all || !selection.model.empty(); }
    // Throws a usage Failure when it names no camera at all.
    void Check(const std::string& command) const;
    // Whether it names no camera: the work covers every camera of the search.
    bool Every() const { return named.empty(); }
    // The cameras of the search (`searched`, the session's) it names, in the
    // order asked for; throws when one named did not answer, or none is of
    // the model.
    std::vector<Camera> Apply(const Session& session, const std::vector<Camera>& searched) const;

private:
    bool everyByDefault_ = false;
};
