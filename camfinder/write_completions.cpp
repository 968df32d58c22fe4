// camfinder-completions: writes camfinder's bash, zsh and fish completions
// from its command tree into DIR; the build runs it. Sends nothing.
#include <cstdio>
#include <fstream>
#include <string>

#include "CommandLine.h"
#include "Completion.h"
#include "CompletionScripts.h"

namespace {

// Generates the completion scripts of three shells from a single reading of the command tree, so
// they agree with each other. Write throws when a file cannot be written, and main turns that into
// status 1; files written before it stay in place.
void Write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so the test below also catches a write that fails only then, as
    // on a full disk.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: camfinder-completions DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    try {
        CommandLine line;
        const CompletionTree tree = ReadCompletionTree(line.App());
        Write(dir + "/camfinder.bash-completion", BashCompletion(tree));
        Write(dir + "/camfinder.zsh-completion", ZshCompletion(tree));
        Write(dir + "/camfinder.fish-completion", FishCompletion(tree));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "camfinder-completions: %s\n", error.what());
        return 1;
    }
    return 0;
}
