// What a headless run with a snapshot folder does when a signal ends it (TERM, INT, HUP, a file
// size limit's XFSZ, a fault...): removes the picture it was writing and its lock, then ends as
// that signal would. Armed by the POSIX snapshot folder.
#pragma once

#include <csignal>
#include <string>
#include <vector>

namespace runes {

class SnapshotSignals {
public:
    // Catches every ending signal that is not ignored; a signal ignored at start stays ignored.
    // One folder at a time: while another is armed, this one does nothing.
    SnapshotSignals(int folder_fd, bool lock_held);
    ~SnapshotSignals();
    SnapshotSignals(SnapshotSignals const&) = delete;
    SnapshotSignals& operator=(SnapshotSignals const&) = delete;

    // While it lives, `temporary` in the folder is removed if a signal ends the run.
    class Writing {
    public:
        Writing(SnapshotSignals const& signals, std::string const& temporary);
        ~Writing();
        Writing(Writing const&) = delete;
        Writing& operator=(Writing const&) = delete;

    private:
        bool m_announced;
    };

private:
    struct Caught {
        int signal;
        struct sigaction previous;
    };
    bool m_armed = false;
    std::vector<Caught> m_caught;
};

}  // namespace runes
