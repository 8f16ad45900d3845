#include "platform/posix/signal_pipe.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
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

}  // namespace
}  // namespace runes
