// One run of the real binary with its outputs caught in files: for the end-to-end tests of the
// headless command line and of the cast and journal commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace runes::testing {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

enum class StandardOutput { captured, full_device, closed };

// How the binary is started, beyond its arguments.
struct RunSettings {
    // Changes to the environment: "NAME=VALUE" sets, "NAME" alone removes.
    std::vector<std::string> environment = {};
    std::filesystem::path directory = {};                  // the working folder, when given
    std::optional<std::string> input = {};                 // piped to standard input
    std::optional<std::filesystem::path> input_file = {};  // standard input; else /dev/null
    StandardOutput output = StandardOutput::captured;      // in a file of `scratch`
    int output_fd = -1;                                    // standard output, when given
    // Bytes any file may grow to, SIGXFSZ ignored, so that a write past it fails (EFBIG).
    std::optional<std::uint64_t> file_size_limit = {};
};

std::string slurp(std::filesystem::path const& path);

// Runs `binary` with `arguments`; its standard output and error go to files in `scratch`,
// unless the settings say otherwise.
RunResult run_binary(std::string const& binary, std::vector<std::string> arguments,
                     std::filesystem::path const& scratch, RunSettings const& settings = {});

}  // namespace runes::testing
