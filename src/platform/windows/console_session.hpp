// The console a run of runes.com (or of runes.exe from a console) shares with the shell: UTF-8
// code pages for the run, its modes and code pages given back on every way out, and the
// console's control events (Ctrl+C, Ctrl+Break, closing, logoff, shutdown). Built once by main;
// the console platform takes its keys and events through it.
#pragma once

#include <deque>
#include <mutex>
#include <optional>

namespace runes {

// What the control handler saw, for the thread that plays.
enum class ConsoleEvent { none, key, closed };

class ConsoleSession {
public:
    // Without a console (runes.exe from the desktop) the session holds nothing.
    ConsoleSession();
    ~ConsoleSession();  // gives the console back as it was
    ConsoleSession(ConsoleSession const&) = delete;
    ConsoleSession& operator=(ConsoleSession const&) = delete;

    bool has_console() const { return m_saved.has_value(); }

    // While the game plays in the console: Ctrl+C and Ctrl+Break become keys (3 and 0) rather
    // than ending the run, and closing the console ends the game rather than the process. The
    // event is set whenever a key or the closing comes; it is the caller's to wait on.
    void start_playing(void* event);
    void stop_playing();
    std::optional<unsigned char> take_control_key();
    // The console is closing, or the user logging off: the game must end with one line.
    bool closed() const;

    // The modes and code pages as they were at the start; safe from any thread, more than once.
    void restore();
    // The modes alone, when the game leaves the console: the run's error lines stay UTF-8.
    void restore_modes();

    // The control handler's work, on the system's thread for console events.
    bool handle(unsigned long control_event);

private:
    struct Saved {
        unsigned long input_mode;
        unsigned long output_mode;
        unsigned input_code_page;
        unsigned output_code_page;
        bool input_mode_known;
        bool output_mode_known;
    };
    void wait_for_the_game_to_end();

    std::optional<Saved> m_saved;
    mutable std::mutex m_mutex;  // the handler's thread and the game's share what follows
    void* m_event = nullptr;     // set while the game plays
    std::deque<unsigned char> m_keys;
    bool m_closed = false;
    void* m_game_done = nullptr;  // set once main is about to return after a closing
};

}  // namespace runes
