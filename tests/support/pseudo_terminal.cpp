// The reader thread blocks every signal, so signals the tests raise or send reach the thread
// that runs the code under test.
#include "support/pseudo_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace runes::testing {
namespace {

constexpr std::string_view k_position_request = "\x1b[6n";

// The task is in a system call that writes, or waits for room to write.
bool waits_to_write(pid_t task) {
    std::ifstream file("/proc/" + std::to_string(task) + "/syscall");
    long call = -1;
    if (!(file >> call)) return false;  // "running"
#ifdef SYS_poll
    if (call == SYS_poll) return true;
#endif
    return call == SYS_ppoll || call == SYS_write;
}

}  // namespace

PseudoTerminal::PseudoTerminal(Reading reading, int rows, int columns) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) std::abort();
    m_slave = open(ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) std::abort();
    resize(rows, columns);
    m_reading = reading == Reading::continuous;
    m_reader = std::thread([this] { read_all_along(); });
}

PseudoTerminal::~PseudoTerminal() {
    close_master();
    close(m_slave);
}

std::string PseudoTerminal::slave_name() const {
    return ptsname(m_master);
}

void PseudoTerminal::type(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t const written = write(m_master, bytes.data(), bytes.size());
        if (written <= 0) std::abort();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string PseudoTerminal::output() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_reading) return std::exchange(m_output, {});
    }
    // What reaches the slave side reaches the master in the order written.
    std::string const mark = "\x1b]runes-pty-mark;" + std::to_string(++m_marks) + "\x07";
    bool const written = write_to_slave(mark);
    std::unique_lock lock(m_mutex);
    std::size_t at = std::string::npos;
    if (written)
        m_arrived.wait_for(lock, std::chrono::seconds(10), [&] {
            at = m_output.find(mark);
            return at != std::string::npos;
        });
    std::string taken = m_output.substr(0, at);
    m_output.erase(0, at == std::string::npos ? at : at + mark.size());
    return taken;
}

bool PseudoTerminal::wait_for(std::string_view text, std::chrono::milliseconds patience) {
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, patience,
                              [&] { return m_output.find(text) != std::string::npos; });
}

bool PseudoTerminal::wait_for_more(std::chrono::milliseconds patience) {
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, patience, [&] { return !m_output.empty(); });
}

int PseudoTerminal::unread_bytes() const {
    int count = 0;
    ioctl(m_master, FIONREAD, &count);
    return count;
}

bool PseudoTerminal::wait_until_held(pid_t task, std::chrono::milliseconds patience) const {
    auto const give_up = std::chrono::steady_clock::now() + patience;
    for (int still = 0, last = -1; still < 3;
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        int const unread = unread_bytes();
        still = unread == last && waits_to_write(task) ? still + 1 : 0;
        last = unread;
    }
    return true;
}

void PseudoTerminal::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(m_master, TIOCSWINSZ, &size);
}

void PseudoTerminal::pause_reading() {
    std::lock_guard lock(m_mutex);
    m_reading = false;
}

void PseudoTerminal::resume_reading() {
    std::lock_guard lock(m_mutex);
    m_reading = true;
}

void PseudoTerminal::answer_position_requests(std::optional<std::string> answer) {
    Answers answers;
    if (answer) answers.emplace_back(k_position_request, std::move(*answer));
    answer_requests(std::move(answers));
}

void PseudoTerminal::answer_requests(Answers answers) {
    std::lock_guard lock(m_mutex);
    m_answers = std::move(answers);
}

void PseudoTerminal::close_master() {
    if (m_reader.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_reader.join();
    }
    if (m_master >= 0) close(m_master);
    m_master = -1;
}

// The code under test may have made the slave side non-blocking.
bool PseudoTerminal::write_to_slave(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t const written = write(m_slave, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd fd{m_slave, POLLOUT, 0};
            poll(&fd, 1, 100);
        } else {
            return false;  // no master any more
        }
    }
    return true;
}

void PseudoTerminal::read_all_along() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        bool reading = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) return;
            reading = m_reading;
        }
        pollfd fd{m_master, static_cast<short>(reading ? POLLIN : 0), 0};
        int const ready = poll(&fd, 1, 5);
        if (ready > 0 && !(fd.revents & POLLIN)) usleep(5000);  // hung up: no slave is open
        if (ready <= 0 || !(fd.revents & POLLIN)) continue;
        char buffer[4096];
        ssize_t const count = read(m_master, buffer, sizeof buffer);
        if (count <= 0) continue;
        std::string answers;
        {
            std::lock_guard lock(m_mutex);
            m_output.append(buffer, static_cast<std::size_t>(count));
            m_unanswered.append(buffer, static_cast<std::size_t>(count));
            answers = take_requests();
        }
        m_arrived.notify_all();
        if (!answers.empty()) type(answers);
    }
}

// The answers to the requests that came, earliest first; what is kept after is the tail where
// a request may have begun.
std::string PseudoTerminal::take_requests() {
    std::string answers;
    std::size_t longest = 1;
    for (auto const& [request, answer] : m_answers)
        longest = std::max(longest, request.size());
    for (;;) {
        std::size_t first = std::string::npos;
        std::pair<std::string, std::string> const* found = nullptr;
        for (auto const& pair : m_answers)
            if (std::size_t const at = m_unanswered.find(pair.first); at < first) {
                first = at;
                found = &pair;
            }
        if (!found) break;
        answers += found->second;
        m_unanswered.erase(0, first + found->first.size());
    }
    if (m_unanswered.size() >= longest) m_unanswered.erase(0, m_unanswered.size() - longest + 1);
    return answers;
}

termios modes_of(int fd) {
    termios modes{};
    tcgetattr(fd, &modes);
    return modes;
}

bool same_modes(termios const& a, termios const& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

}  // namespace runes::testing
