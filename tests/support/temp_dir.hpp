// A fresh, empty folder for one test, named after it, removed with everything in it at the end.
// Used by the tests that write files: snapshots, key files, runs of the binary.
#pragma once

#include <filesystem>

namespace runes::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace runes::testing
