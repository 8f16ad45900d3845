// fork and exec, so that the child can be given a file size limit and an ignored SIGXFSZ, which
// posix_spawn cannot do; between the two only calls that are safe there.
#include "e2e/run_binary.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

// Starts a binary as a child process for the tests, in two ways. The one-shot run prepares the
// arguments, environment and input in the parent, forks, lets the child put its descriptors and
// limits in place and exec, then waits and reads the output files back. The live run returns right
// after the fork and keeps the process id and the write end of the child's input pipe, which later
// calls use until the run is waited for or destroyed.
extern char** environ;

namespace runes::testing {
namespace {

// Moves `fd` to `target`; a child that cannot set up its files ends with 126.
void place(int fd, int target) {
    if (fd < 0 || ::dup2(fd, target) < 0) ::_exit(126);
    // With the target free, open may return that very number; dup2 then changes nothing, and
    // closing it would lose the file just placed.
    if (fd != target) ::close(fd);
}

int standard_output(RunSettings const& settings, char const* out) {
    // A duplicate, because place closes what it is given.
    if (settings.output_fd >= 0) return ::dup(settings.output_fd);
    if (settings.output == StandardOutput::full_device) return ::open("/dev/full", O_WRONLY);
    return ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

// The environment as the settings change it, made before the fork.
std::vector<std::string> child_environment(RunSettings const& settings) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable);
    for (std::string const& change : settings.environment) {
        std::string const name = change.substr(0, change.find('='));
        // The "=" keeps longer names: a change to HOME drops "HOME=/root" but not "HOMEPAGE=x".
        std::erase_if(variables, [&](std::string const& v) { return v.starts_with(name + "="); });
        if (change.find('=') != std::string::npos) variables.push_back(change);
    }
    return variables;
}

[[noreturn]] void become(std::vector<char*> const& argv, std::vector<char*> const& envp,
                         RunSettings const& settings, int input_fd, char const* out,
                         char const* err) {
    place(input_fd >= 0 ? input_fd : ::open("/dev/null", O_RDONLY), 0);
    place(::open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    if (settings.output == StandardOutput::closed)
        ::close(1);
    else
        place(standard_output(settings, out), 1);
    // A pending alarm survives exec, so it still counts down in the new program.
    if (settings.allowed.count() > 0) ::alarm(static_cast<unsigned>(settings.allowed.count()));
    // An ignored signal stays ignored across exec. The limit holds for the whole process, so it
    // also bounds the captured output files.
    if (settings.file_size_limit) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit const limit{*settings.file_size_limit, *settings.file_size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    // Comes after the opens, so relative output paths still start from the test's folder; a
    // relative binary path starts from the new one.
    if (!settings.directory.empty() && ::chdir(settings.directory.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

// The read end of a pipe that already holds all of `text` and is closed for writing, so the
// child reads it to its end and nothing can block.
int piped(std::string const& text) {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    // The write comes before the fork, when nobody reads yet, so a text larger than the pipe's
    // buffer would block here for good.
    EXPECT_LT(text.size(), 65'536u) << "more than a pipe holds";
    EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    return ends[0];
}

}  // namespace

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(std::filesystem::path const& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

RunResult run_binary(std::string const& binary, std::vector<std::string> arguments,
                     std::filesystem::path const& scratch, RunSettings const& settings) {
    // Inserted before any pointer is taken, since inserting moves the strings that argv points
    // into.
    arguments.insert(arguments.begin(), binary);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = child_environment(settings);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::filesystem::path const out = scratch / "stdout";
    std::filesystem::path const err = scratch / "stderr";
    // When standard output goes elsewhere the child never creates this file, and an earlier run's
    // text in the same folder would be read as this one's.
    std::filesystem::remove(out);
    int input_fd = settings.input_file ? ::open(settings.input_file->c_str(), O_RDONLY) : -1;
    if (settings.input) input_fd = piped(*settings.input);
    RunResult result;
    pid_t const pid = ::fork();
    if (pid == 0) become(argv, envp, settings, input_fd, out.c_str(), err.c_str());
    if (input_fd >= 0) ::close(input_fd);
    int status = 0;
    // Exit status 3 gives 3, an end by SIGKILL (9) gives 137; a failed fork leaves -1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(out);
    result.err = slurp(err);
    return result;
}

LiveRun::LiveRun(std::string const& binary, std::vector<std::string> arguments,
                 std::filesystem::path const& err, LiveRunSettings const& settings) {
    arguments.insert(arguments.begin(), binary);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int keys[2];
    // Both members stay -1 then, so the destructor has nothing to end and wait gives -1.
    if (::pipe(keys) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
        // The child also closes its copy of the write end, or it would never see the end of its
        // input after close_keys.
        place(keys[0], 0);
        ::close(keys[1]);
        if (settings.output_fd >= 0) place(::dup(settings.output_fd), 1);
        place(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit const limit{settings.file_size_limit.value_or(RLIM_INFINITY),
                           settings.file_size_limit.value_or(RLIM_INFINITY)};
        if (settings.file_size_limit && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(keys[0]);
    m_keys = keys[1];
}

LiveRun::~LiveRun() {
    close_keys();
    // After wait the id is -1, so a number the system may have given to another process is not
    // killed.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

void LiveRun::close_keys() {
    if (m_keys >= 0) ::close(m_keys);
    m_keys = -1;
}

void LiveRun::send(std::string const& keys) const {
    EXPECT_EQ(::write(m_keys, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// Leaves the key pipe open: for a run that reads to the end of its input, call close_keys first,
// or both sides wait for each other.
int LiveRun::wait() {
    int status = 0;
    pid_t const pid = std::exchange(m_pid, -1);
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Opened for writing: before its exec the child still holds the test's own descriptors.
bool LiveRun::writes_to(std::filesystem::path const& path) const {
    std::string const process = "/proc/" + std::to_string(m_pid);
    for (int tries = 0; tries < 1000; ++tries) {
        std::error_code error;
        for (auto const& entry : std::filesystem::directory_iterator(process + "/fd", error)) {
            // The link holds the kernel's absolute, resolved path and is compared as it stands, so
            // a relative path or one through a symbolic link never matches.
            if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
            std::ifstream info(process + "/fdinfo/" + entry.path().filename().string());
            std::string field;
            unsigned flags = 0;
            while (info >> field && field != "flags:") {
            }
            // The flags are octal: 0100001 masked with O_ACCMODE leaves 1, O_WRONLY, which counts
            // as open for writing.
            if (info >> std::oct >> flags && (flags & O_ACCMODE) != O_RDONLY) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace runes::testing
