// The handler does only what is safe in a handler: two unlinkat() calls of names prepared
// before, then raise() with the default action back in place.
#include "platform/posix/snapshot_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/headless/snapshot_folder.hpp"
#include "platform/posix/signal_pipe.hpp"

namespace runes {
namespace {

// What the handler needs, reachable from a global as a handler gets nothing but the signal's
// number: the one mutable global of the snapshot folder. Set while a SnapshotSignals is armed.
struct Cleanup {
    volatile std::sig_atomic_t folder_fd = -1;
    volatile std::sig_atomic_t lock_held = 0;
    volatile std::sig_atomic_t writing = 0;  // whether `temporary` names a file being written
    char temporary[256] = {};
};
Cleanup g_cleanup;

void clean_up_and_end(int signal) {
    int const folder = g_cleanup.folder_fd;
    if (folder >= 0) {
        if (g_cleanup.writing) ::unlinkat(folder, g_cleanup.temporary, 0);
        if (g_cleanup.lock_held) ::unlinkat(folder, k_snapshot_lock_name, 0);
    }
    // SA_RESETHAND has put the default action back, and SA_NODEFER lets it through at once.
    ::raise(signal);
}

// Every signal whose default action ends the process and that can be caught: a headless run
// keeps SIGPIPE's default, so it ends one too.
std::vector<int> signals_that_end_the_run() {
    std::vector<int> signals = ending_signals();
    std::span<int const> const faults = fault_signals();
    signals.insert(signals.end(), faults.begin(), faults.end());
    signals.push_back(SIGPIPE);
    return signals;
}

}  // namespace

SnapshotSignals::SnapshotSignals(int folder_fd, bool lock_held) {
    if (g_cleanup.folder_fd >= 0) return;
    m_armed = true;
    g_cleanup.writing = 0;
    g_cleanup.lock_held = lock_held ? 1 : 0;
    g_cleanup.folder_fd = folder_fd;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    struct sigaction action {};
    action.sa_handler = clean_up_and_end;
    sigfillset(&action.sa_mask);  // no second signal's handler runs inside the first
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int const signal : signals_that_end_the_run()) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        if (sigaction(signal, &action, &previous) == 0) m_caught.push_back({signal, previous});
    }
}

SnapshotSignals::~SnapshotSignals() {
    if (!m_armed) return;
    for (Caught const& caught : m_caught)
        sigaction(caught.signal, &caught.previous, nullptr);
    g_cleanup.folder_fd = -1;
    g_cleanup.writing = 0;
}

SnapshotSignals::Writing::Writing(SnapshotSignals const& signals, std::string const& temporary)
    : m_announced(signals.m_armed && temporary.size() < sizeof g_cleanup.temporary) {
    if (!m_announced) return;
    g_cleanup.writing = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(g_cleanup.temporary, temporary.c_str(), temporary.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_cleanup.writing = 1;
}

SnapshotSignals::Writing::~Writing() {
    if (m_announced) g_cleanup.writing = 0;
}

}  // namespace runes
