// What a headless run with a snapshot folder does when a console event ends it (Ctrl+C,
// Ctrl+Break, the console closing, logoff, shutdown): the picture being written is finished, or
// removed should it take too long, and no other is begun, before the system ends the run with
// its own status for that event. Armed by the Windows snapshot folder, as SnapshotSignals is on
// POSIX.
#pragma once

#include <mutex>
#include <string>

namespace runes {

class SnapshotEnding {
public:
    // One folder at a time: while another is armed, this one does nothing.
    SnapshotEnding();
    ~SnapshotEnding();
    SnapshotEnding(SnapshotEnding const&) = delete;
    SnapshotEnding& operator=(SnapshotEnding const&) = delete;

    // While it lives, `temporary` is being written. Made while the run is ending, it waits for
    // the system to end it.
    class Writing {
    public:
        Writing(SnapshotEnding& ending, std::wstring const& temporary);
        ~Writing();
        Writing(Writing const&) = delete;
        Writing& operator=(Writing const&) = delete;

    private:
        SnapshotEnding& m_ending;
    };

    // The control handler's work, on the thread the system starts for the event; false, so that
    // the handlers after it and the system's own go on to end the run.
    bool handle(unsigned long control_event);

private:
    bool m_armed = false;
    void* m_turn = nullptr;  // a semaphore of one: held by a write, and for good by an ending
    std::mutex m_mutex;      // guards m_temporary, which the handler reads
    std::wstring m_temporary;
};

}  // namespace runes
