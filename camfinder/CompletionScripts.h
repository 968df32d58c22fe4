// camfinder's bash, zsh and fish completions, written from the command tree
// when camfinder is built: every command, its options, and what their values
// and the arguments offer.
#pragma once

#include <string>

#include "Completion.h"

// Each throws std::invalid_argument for what its shell could not say as
// given (a choice with a space, a repeated argument before another...).
std::string BashCompletion(const CompletionTree& tree);
std::string ZshCompletion(const CompletionTree& tree);
std::string FishCompletion(const CompletionTree& tree);
