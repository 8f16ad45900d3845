// The handler runs beside the game's thread, so it takes the turn that every write holds: once
// the write in progress is done (or has taken too long, and its file is removed from under it),
// no other begins.
#include "platform/windows/snapshot_ending.hpp"

#include <windows.h>

#include <atomic>

namespace runes {
namespace {

// What the handler needs, reachable from a global as a console control handler gets nothing but
// the event: set while a SnapshotEnding is armed.
std::atomic<SnapshotEnding*> g_snapshot_ending{nullptr};

BOOL WINAPI on_console_event(DWORD control_event) {
    SnapshotEnding* const ending = g_snapshot_ending.load();
    return ending != nullptr && ending->handle(control_event) ? TRUE : FALSE;
}

// How long the ending waits for the picture in progress; the system ends a closing console's
// processes after 5 s.
constexpr DWORD k_write_patience_ms = 3000;

}  // namespace

SnapshotEnding::SnapshotEnding() {
    SnapshotEnding* none = nullptr;
    if (!g_snapshot_ending.compare_exchange_strong(none, this)) return;
    m_armed = true;
    m_turn = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

SnapshotEnding::~SnapshotEnding() {
    if (!m_armed) return;
    SetConsoleCtrlHandler(on_console_event, FALSE);
    g_snapshot_ending.store(nullptr);
    // A handler that has begun keeps the turn: the system is ending the run meanwhile.
    WaitForSingleObject(m_turn, INFINITE);
    CloseHandle(m_turn);
}

bool SnapshotEnding::handle(unsigned long) {
    if (WaitForSingleObject(m_turn, k_write_patience_ms) == WAIT_TIMEOUT) {
        std::lock_guard lock(m_mutex);
        if (!m_temporary.empty()) DeleteFileW(m_temporary.c_str());
    }
    return false;
}

SnapshotEnding::Writing::Writing(SnapshotEnding& ending, std::wstring const& temporary)
    : m_ending(ending) {
    if (!m_ending.m_armed) return;
    WaitForSingleObject(m_ending.m_turn, INFINITE);
    std::lock_guard lock(m_ending.m_mutex);
    m_ending.m_temporary = temporary;
}

SnapshotEnding::Writing::~Writing() {
    if (!m_ending.m_armed) return;
    {
        std::lock_guard lock(m_ending.m_mutex);
        m_ending.m_temporary.clear();
    }
    ReleaseSemaphore(m_ending.m_turn, 1, nullptr);
}

}  // namespace runes
