// One run of the real binary with its outputs caught in files, or one that goes on while the
// test works: for the end-to-end tests of the headless command line and of the cast and journal
// commands.
#pragma once

#include <sys/types.h>

#include <chrono>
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
    // A run that might hang is ended by SIGALRM after this long (status 142); zero: never.
    std::chrono::seconds allowed = std::chrono::seconds(0);
};

std::string slurp(std::filesystem::path const& path);

// Runs `binary` with `arguments`; its standard output and error go to files in `scratch`,
// unless the settings say otherwise.
RunResult run_binary(std::string const& binary, std::vector<std::string> arguments,
                     std::filesystem::path const& scratch, RunSettings const& settings = {});

// A run that goes on while the test works: its standard input is a pipe that the test holds, so
// a run that reads keys from it (--keys-file -) waits until the test sends keys or closes it.
struct LiveRunSettings {
    // With a file size limit, SIGXFSZ keeps its default action: a write past it ends the run.
    std::optional<std::uint64_t> file_size_limit = {};
    int output_fd = -1;  // standard output, when given; else the test's own
};

class LiveRun {
public:
    LiveRun(std::string const& binary, std::vector<std::string> arguments,
            std::filesystem::path const& err, LiveRunSettings const& settings = {});
    ~LiveRun();  // kills a run that is still going
    LiveRun(LiveRun const&) = delete;
    LiveRun& operator=(LiveRun const&) = delete;

    pid_t pid() const { return m_pid; }
    void close_keys();
    void send(std::string const& keys) const;
    // The status as run_binary gives it: the exit status, or 128 and the signal that ended it.
    int wait();
    // Waits, ten seconds at most, until the run has the file open for writing.
    bool writes_to(std::filesystem::path const& path) const;

private:
    pid_t m_pid = -1;
    int m_keys = -1;
};

}  // namespace runes::testing
