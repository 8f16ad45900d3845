#include "platform/posix/signal_pipe.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace runes {
namespace {

using namespace std::chrono_literals;

void (*handler_of(int signal))(int) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// A game started under nohup must stay deaf to SIGHUP; the signals it does catch arrive in order.
TEST(SignalPipe, SignalsIgnoredAtStartStayIgnored) {
    std::signal(SIGUSR1, SIG_IGN);
    {
        std::array const signals = {SIGUSR1, SIGUSR2, SIGWINCH};
        SignalPipe pipe(signals);
        EXPECT_EQ(handler_of(SIGUSR1), SIG_IGN);
        std::raise(SIGUSR1);
        std::raise(SIGWINCH);
        std::raise(SIGUSR2);
        EXPECT_EQ(pipe.take(), (std::vector<int>{SIGWINCH, SIGUSR2}));
        EXPECT_EQ(pipe.take(), std::vector<int>{});
    }
    EXPECT_EQ(handler_of(SIGUSR1), SIG_IGN);
    EXPECT_EQ(handler_of(SIGUSR2), SIG_DFL) << "the previous action is back";
    std::signal(SIGUSR1, SIG_DFL);
}

// A signal that must end the game cannot wait for a blocking call to finish by itself.
TEST(SignalPipe, InterruptedBlockingCallsComeBackAtOnce) {
    struct Case {
        BlockingCalls blocking_calls;
        ssize_t read_result;
    };
    for (Case const& c : {Case{BlockingCalls::interrupted, -1}, Case{BlockingCalls::restart, 1}}) {
        std::array const signals = {SIGUSR1};
        SignalPipe pipe(signals, c.blocking_calls);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pthread_t const reader = pthread_self();
        std::thread other([&] {
            std::this_thread::sleep_for(20ms);
            pthread_kill(reader, SIGUSR1);
            // A call that carried on after the signal gets a byte later, so it ends either way.
            std::this_thread::sleep_for(200ms);
            [[maybe_unused]] ssize_t const written = write(fds[1], "x", 1);
        });
        char byte = 0;
        ssize_t const result = read(fds[0], &byte, 1);
        int const error = errno;
        other.join();
        EXPECT_EQ(result, c.read_result);
        if (result < 0) {
            EXPECT_EQ(error, EINTR);
        }
        EXPECT_EQ(pipe.take(), std::vector<int>{SIGUSR1});
        close(fds[0]);
        close(fds[1]);
    }
}

// A write to a pipe whose reader is gone fails with EPIPE rather than ending the process.
TEST(SignalPipe, APipeWithoutAReaderIsAFailedWrite) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    close(fds[0]);
    {
        std::array const signals = {SIGUSR1};
        SignalPipe pipe(signals);
        errno = 0;
        EXPECT_EQ(write(fds[1], "x", 1), -1);
        EXPECT_EQ(errno, EPIPE);
    }
    EXPECT_EQ(handler_of(SIGPIPE), SIG_DFL) << "the previous action is back";
    close(fds[1]);
}

// A terminal whose modes a child takes, then ruins with a fault of its own making.
class FaultGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        ASSERT_EQ(grantpt(m_master), 0);
        ASSERT_EQ(unlockpt(m_master), 0);
        m_slave = open(ptsname(m_master), O_RDWR | O_NOCTTY);
        ASSERT_GE(m_slave, 0);
        ASSERT_EQ(tcgetattr(m_slave, &m_before), 0);
    }
    void TearDown() override {
        close(m_slave);
        close(m_master);
    }

    // The child's wait status.
    template <typename Fault>
    int fault_in_a_child(Fault fault) {
        pid_t const pid = fork();
        if (pid == 0) {
            rlimit const no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            termios raw = m_before;
            cfmakeraw(&raw);
            tcsetattr(m_slave, TCSANOW, &raw);
            FaultGuard guard;
            guard.arm({m_slave, "given back", m_slave, m_before});
            fault();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    std::string written() const {
        fcntl(m_master, F_SETFL, O_NONBLOCK);
        char bytes[256];
        ssize_t const count = read(m_master, bytes, sizeof bytes);
        return count > 0 ? std::string(bytes, static_cast<std::size_t>(count)) : "";
    }

    bool modes_as_before() const {
        termios now{};
        tcgetattr(m_slave, &now);
        return now.c_lflag == m_before.c_lflag && now.c_iflag == m_before.c_iflag &&
               now.c_oflag == m_before.c_oflag;
    }

    int m_master = -1;
    int m_slave = -1;
    termios m_before{};
};

// A store to a page that may only be read: a fault no sanitizer checks for beforehand.
void write_to_a_read_only_page() {
    void* const page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) _exit(2);
    *static_cast<char volatile*>(page) = 1;
}

// Faults of the code itself, which no pipe can wait for: repaired in the handler, then ended as
// the fault ends a process. Under AddressSanitizer the faults it handles are its to report,
// after the repair.
TEST_F(FaultGuardTest, AFaultGivesTheTerminalBackThenEndsTheProcessAsItWould) {
    struct Case {
        char const* what;
        void (*fault)();
        int signal;
    };
    for (Case const& c : {
             Case{"a trap instruction", [] { __builtin_trap(); }, SIGILL},
             Case{"abort", [] { std::abort(); }, SIGABRT},
             Case{"a write to a read-only page", write_to_a_read_only_page, SIGSEGV},
             Case{"a fault sent by another", [] { kill(getpid(), SIGBUS); }, SIGBUS},
         }) {
        int const status = fault_in_a_child(c.fault);
#if defined(__SANITIZE_ADDRESS__)
        bool const reported = (c.signal == SIGSEGV || c.signal == SIGBUS) && WIFEXITED(status) &&
                              WEXITSTATUS(status) != 0;
#else
        bool const reported = false;
#endif
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == c.signal) || reported)
            << c.what << ": wait status " << status;
        EXPECT_EQ(written(), "given back") << c.what;
        EXPECT_TRUE(modes_as_before()) << c.what;
        tcsetattr(m_slave, TCSANOW, &m_before);
    }
}

}  // namespace
}  // namespace runes
