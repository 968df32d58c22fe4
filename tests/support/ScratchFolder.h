// A scratch folder under /tmp for a test: made at once, with everything in
// it removed with the object, also when the test fails.
#pragma once

#include <string>

class ScratchFolder {
public:
    // /tmp/PREFIX.XXXXXX; throws when it cannot be made.
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
};
