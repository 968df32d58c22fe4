// A call of one of the page's script functions with its arguments, all
// texts. The values go to the page as arguments: no script text is built
// from them.
#pragma once

#include <string>
#include <vector>

struct PageCall {
    std::string function;
    std::vector<std::string> args;

    bool operator==(const PageCall& other) const { return function == other.function && args == other.args; }
};
