// A disk that fills up: a tmpfs of one page (4096 bytes) mounted for the
// length of a test. Only root can mount it, and the WebAssembly build has
// no mounts at all: mounted() says whether there is one.
#pragma once

#include <filesystem>

namespace testing_support {

class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path& where);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
};

}  // namespace testing_support
