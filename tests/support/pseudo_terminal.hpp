// A pseudo-terminal for tests and benchmarks: the code under test gets the slave side, and a
// thread reads the master side all along (so no write of theirs can block unless reading is
// paused), keeps what it read and, when told to, answers requests as a terminal would.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace runes::testing {

class PseudoTerminal {
public:
    enum class Reading { continuous, paused };

    explicit PseudoTerminal(Reading reading = Reading::continuous, int rows = 25, int columns = 80);
    ~PseudoTerminal();
    PseudoTerminal(PseudoTerminal const&) = delete;
    PseudoTerminal& operator=(PseudoTerminal const&) = delete;

    int slave() const { return m_slave; }
    int master() const { return m_master; }
    std::string slave_name() const;

    void type(std::string_view bytes);
    // Everything written to the slave side before the call and not yet handed out: a mark
    // written behind it shows when the reader has it all. While reading is paused, what was
    // read so far.
    std::string output();
    // Waits (at most `patience`) until the output since the last call holds `text`.
    bool wait_for(std::string_view text,
                  std::chrono::milliseconds patience = std::chrono::seconds(10));
    // Waits (at most `patience`) until output has come that was not handed out yet.
    bool wait_for_more(std::chrono::milliseconds patience);
    // Bytes written and not yet read, while reading is paused.
    int unread_bytes() const;
    // Waits (at most `patience`) until `task` (a process, or a thread by its id) is held by this
    // paused terminal: in a system call that writes or waits for room, while the unread output
    // stands still, three looks in a row.
    bool wait_until_held(pid_t task,
                         std::chrono::milliseconds patience = std::chrono::seconds(10)) const;

    // The window changes size; no process group hears of it, so a test raises SIGWINCH itself.
    void resize(int rows, int columns);
    void pause_reading();
    void resume_reading();
    // What to send back for each "ESC [ 6 n"; nullopt for a terminal that never answers.
    void answer_position_requests(std::optional<std::string> answer);
    // What to send back for each request, as a terminal of some kind answers: in the order the
    // requests came; a request not listed goes unanswered. Takes the place of all answers before,
    // which at first are a VT220's to the primary device attributes, as every terminal answers.
    using Answers = std::vector<std::pair<std::string, std::string>>;
    void answer_requests(Answers answers);
    void close_master();

private:
    void read_all_along();
    bool write_to_slave(std::string_view bytes);
    std::string take_requests();

    int m_master = -1;
    int m_slave = -1;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_output;      // read and not yet handed out
    std::string m_unanswered;  // the tail where a request may begin
    int m_marks = 0;           // marks written behind the output, each one different
    Answers m_answers = {{"\x1b[c", "\x1b[?62;22c"}};
    bool m_reading = true;
    bool m_stopping = false;
    std::thread m_reader;
};

// A terminal's modes, and whether two are the same in every field a program may change.
termios modes_of(int fd);
bool same_modes(termios const& a, termios const& b);

}  // namespace runes::testing
