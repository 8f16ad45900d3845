// One run of the real binary with its outputs caught in files: for the end-to-end tests of the
// headless command line and of the cast and journal commands.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace runes::testing {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(std::filesystem::path const& path);

// Runs `binary` with `arguments` and standard input from /dev/null; its standard output and
// error go to files in `scratch`, or standard output to `output_fd` when one is given. Runs in
// `directory` when one is given.
RunResult run_binary(std::string const& binary, std::vector<std::string> arguments,
                     std::filesystem::path const& scratch,
                     std::filesystem::path const& directory = {}, int output_fd = -1);

}  // namespace runes::testing
