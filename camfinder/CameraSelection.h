// Choosing and ordering the cameras of a search: --model and --sort, shared
// by the commands that list or change several cameras.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Session.h"

// A model name matches a pattern with * ? [...] as a shell glob, or one
// without as a prefix; both ignore case.
bool ModelMatches(const std::string& model, const std::string& pattern);

struct SelectionOptions {
    std::string model;
    std::string sort = "index";

    void Define(CLI::App& command);
    // The cameras of the model, in the order asked for; the order is stable,
    // so cameras that compare equal keep the order of their answers.
    std::vector<Camera> Apply(std::vector<Camera> cameras) const;
};
