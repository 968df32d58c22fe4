// How the tests print a page call: NAME("arg", ...).
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "core/PageCall.h"

inline void PrintTo(const PageCall& call, std::ostream* os)
{
    *os << call.function << "(";
    for (size_t i = 0; i < call.args.size(); ++i) *os << (i ? ", " : "") << ::testing::PrintToString(call.args[i]);
    *os << ")";
}
