// Making and removing a test's scratch folder.
#include "ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

ScratchFolder::ScratchFolder(const std::string& prefix) : path("/tmp/" + prefix + ".XXXXXX")
{
    // mkdtemp() replaces the six X's in place, so path holds the real name from here on.
    if (!mkdtemp(path.data()))
        throw std::runtime_error("mkdtemp " + path + ": " + std::strerror(errno));
}

ScratchFolder::~ScratchFolder()
{
    // With an error code remove_all() reports failures there instead of throwing them out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
