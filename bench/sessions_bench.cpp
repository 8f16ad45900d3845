// Many games at once, each on a pseudo-terminal of its own and played from a script of keys with
// a player's pauses: unique memory, CPU per key, key press to last byte, idle CPU. Run by
// bench/sessions.sh; `bench_sessions --help` says how.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
using Moment = Steady::time_point;

// A terminal answers the primary device attributes, the game's last question as it starts, as a
// VT220 does: the pages are measured, not a wait for an answer that never comes.
void answer_as_a_terminal(int fd, std::string_view output) {
    // This is the device attributes question in its shortest form, ESC [ c. Output without it gets
    // no answer, so ordinary pages cause no write.
    if (output.find("\x1b[c") == std::string_view::npos) return;
    std::string_view const answer = "\x1b[?62;22c";
    // The descriptor is non-blocking, so a write that cannot go through returns at once. The
    // result is kept in an unused variable because the C library may mark it as one that must be
    // looked at.
    [[maybe_unused]] ssize_t const written = write(fd, answer.data(), answer.size());
}

// Title, chart, then every menu entry but the exit once (an invalid key too), back at the menu.
constexpr char const* k_default_keys = "  1 2  3    4       5  6  x ";
// The exit page and its key: the game ends.
constexpr char const* k_exit_keys = "7 ";
// Compared with the first field of /proc/PID/syscall. A game that waited in another call, such as
// ppoll or epoll_wait, would show another number and its pages would not count as complete.
constexpr int k_poll_syscall = 7;  // x86_64: the game waits for a key in poll()

// The defaults hold until parse_settings replaces them. Bench then keeps its own copy for the
// whole run.
struct Settings {
    int sessions = 10;
    std::string keys = k_default_keys;
    int think_min_ms = 500;  // a player's pause between seeing a page and the next key
    int think_max_ms = 1500;
    int quiet_ms = 2;  // no byte for this long, and the game back in poll: the page is out
    int idle_seconds = 5;
    // While this is 0, each started command is itself the game, and the figures for a server's
    // processes are left out.
    pid_t game_parent = 0;  // the games are not the commands but runes processes below this
    std::string record;     // a file the figures are appended to, one line of NAME=VALUE a run
    std::vector<std::string> command;
    // The whole environment of a command: execve gets this list and nothing from the driver's own.
    // An --env entry is appended, so one that repeats a name stands beside the first and does not
    // replace it.
    std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8"};
};

// Sums in kB, as the kernel prints them. They stay 0 when the process has gone and its file cannot
// be read.
struct Memory {
    long unique_kb = 0;  // Private_Clean + Private_Dirty
    long rss_kb = 0;
    long pss_kb = 0;
};

// What the scheduler counted for a process: time on a CPU, and time runnable but waiting for one.
struct Schedule {
    long long running_ns = 0;
    long long waiting_ns = 0;
};

// One terminal and its place in a two-step cycle: awaiting is true from a key going out until its
// page is complete, then false for the pause until due, when the next key goes. ended stops the
// cycle for good.
struct Session {
    // The driver's own child, the one waitpid can collect. The game may be another process, below
    // a server, and is then known just by its number in /proc.
    pid_t command = 0;
    pid_t game = 0;
    int fd = -1;
    // Index into the keys of the current play(), which sets it back to 0 at its start.
    std::size_t next_key = 0;
    bool awaiting = false;  // a key is out and its page not yet complete
    // Zero means that the page has not begun, so silence is not yet taken for a finished page.
    std::size_t bytes_since_key = 0;
    Moment sent{};
    Moment last_byte{};
    // The earliest moment for the next key; it has a meaning just while awaiting is false.
    Moment due{};
    Schedule at_key{};           // the game's, as the key went out
    long long cpu_ready_ns = 0;  // once the title page is out
    // The same running counter as cpu_ready_ns, read again after the tour of the menu. The
    // difference between the two is what the keys cost.
    long long cpu_played_ns = 0;
    int keys_played = 0;
    bool ended = false;
    int status = -1;
};

double ms_between(Moment from, Moment to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Reads to the end of the stream without asking for a size, since files in /proc report a size of
// 0. A file that cannot be opened gives an empty string, which the callers below turn into zeros,
// empty lists or false.
std::string read_text(std::string const& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Takes the first two numbers of schedstat, both in nanoseconds and both counted since the process
// began, so callers subtract an earlier reading. A process that has gone gives zeros.
Schedule schedule_of(pid_t pid) {
    Schedule schedule;
    std::istringstream(read_text("/proc/" + std::to_string(pid) + "/schedstat")) >>
        schedule.running_ns >> schedule.waiting_ns;
    return schedule;
}

long long cpu_ns(pid_t pid) {
    return schedule_of(pid).running_ns;
}

// The name must stand at the start of the line and be followed by a colon, so
// voluntary_ctxt_switches does not match the line nonvoluntary_ctxt_switches. atol skips the tab
// before the number; a missing field gives 0.
long status_field(pid_t pid, std::string const& name) {
    std::istringstream lines(read_text("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
    return 0;
}

// Adds the times the process gave up the CPU to the times it was taken off it. The sum grows over
// the life of the process, so report_idle uses the difference of two readings.
long wakeups(pid_t pid) {
    return status_field(pid, "voluntary_ctxt_switches") +
           status_field(pid, "nonvoluntary_ctxt_switches");
}

// smaps_rollup already holds the sums over all mappings, one line a field. With Private_Clean at
// 120 kB and Private_Dirty at 800 kB, unique_kb becomes 920. The header line with the address
// range matches none of the names and is passed over.
Memory memory_of(pid_t pid) {
    Memory memory;
    std::istringstream lines(read_text("/proc/" + std::to_string(pid) + "/smaps_rollup"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        long kb = 0;
        fields >> name >> kb;
        if (name == "Private_Clean:" || name == "Private_Dirty:") memory.unique_kb += kb;
        if (name == "Rss:") memory.rss_kb = kb;
        if (name == "Pss:") memory.pss_kb = kb;
    }
    return memory;
}

// The kernel writes the call's number first when the process is blocked in one, and the word
// "running" when it is not blocked. That word, like an unreadable file, does not yield 7, so a
// busy or vanished game counts as not waiting.
bool waits_for_a_key(pid_t pid) {
    int syscall = -1;
    std::istringstream(read_text("/proc/" + std::to_string(pid) + "/syscall")) >> syscall;
    return syscall == k_poll_syscall;
}

// The kernel lists children by the thread that started them, and this path names the main thread.
// The list is numbers separated by spaces; it is empty when the process has gone.
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> children;
    std::string const path =
        "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    std::istringstream list(read_text(path));
    for (pid_t child = 0; list >> child;)
        children.push_back(child);
    return children;
}

// Walks the tree depth first, each child ahead of its own descendants. The parent itself is not in
// the result, so a listening server's own time and memory stay out of the sums.
std::vector<pid_t> descendants_of(pid_t parent) {
    std::vector<pid_t> all;
    for (pid_t const child : children_of(parent)) {
        all.push_back(child);
        std::vector<pid_t> const below = descendants_of(child);
        all.insert(all.end(), below.begin(), below.end());
    }
    return all;
}

// The kernel ends the name with a newline, so the comparison is with the whole name: a process
// called runes-window is not a game here.
bool is_game(pid_t pid) {
    return read_text("/proc/" + std::to_string(pid) + "/comm") == "runes\n";
}

// Works on a copy, so the caller's order stays. The index is rounded down: for 10 values a share
// of 0.5 gives 4.5 and takes index 4, 0.9 gives 8.1 and takes index 8, and 1.0 takes the largest.
// No values give 0.
double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t const at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[at];
}

// Runs all sessions from one thread. The start-up brings each game to its title one after another;
// then play() drives them together, with epoll telling which terminals have output and step()
// moving each session through its cycle. The samples gathered on the way are printed by the report
// methods, which also collect the figures for the record file.
class Bench {
public:
    // Close-on-exec keeps the epoll descriptor out of the commands that start_session executes.
    explicit Bench(Settings settings)
        : m_settings(std::move(settings)), m_epoll(epoll_create1(EPOLL_CLOEXEC)) {}

    void run();

private:
    void start_session(std::size_t index);
    void start_until_title(std::size_t index);
    void find_game(Session& session);
    void play(std::string const& keys, bool until_ended);
    bool all_done(std::string const& keys, bool until_ended) const;
    int timeout_ms(std::size_t key_count, Moment now) const;
    void read_output(Session& session, Moment now);
    void step(Session& session, std::string const& keys, Moment now);
    bool page_complete(Session const& session, Moment now) const;
    Moment next_due(Moment now);
    long long server_cpu_ns() const;
    void report_memory();
    void report_idle();
    void report_play();
    void collect_statuses();
    void note(char const* name, double value);
    void write_record() const;

    Settings m_settings;
    int m_epoll;
    std::vector<Session> m_sessions;
    // One entry for each completed page: from just before the key was written to the last byte of
    // the answer.
    std::vector<double> m_latencies_ms;
    std::vector<double> m_waiting_ms;  // of each key, the game's time runnable but not running
    std::vector<double> m_running_ms;  // and its time on a CPU
    // Readings of one running counter before and after the tour, so just their difference is
    // meaningful.
    long long m_server_ready_ns = 0;
    long long m_server_played_ns = 0;
    // A fixed seed makes the drawn pauses come in the same sequence on each run. Which session
    // gets which pause still depends on the order in which pages are completed.
    std::mt19937 m_random{15};
    std::string m_figures;  // NAME=VALUE for --record
};

// Each figure starts with its own space, so they can be joined as they are: 1234 under the name
// unique_kb adds " unique_kb=1234.000".
void Bench::note(char const* name, double value) {
    char text[64];
    std::snprintf(text, sizeof text, " %s=%.3f", name, value);
    m_figures += text;
}

void Bench::write_record() const {
    if (m_settings.record.empty()) return;
    std::ofstream out(m_settings.record, std::ios::app);
    out << "sessions=" << m_settings.sessions << m_figures << '\n';
    // Writing to a stream that failed to open does nothing but keep it failed, so this one test
    // also catches a file that could not be opened.
    if (!out) throw std::runtime_error("cannot write " + m_settings.record);
}

// Forks the command onto a new pseudo-terminal of 80 x 25 and returns without waiting for output.
// The parent keeps the master side in session.fd; in the child, forkpty has made the other side
// its controlling terminal and its standard input, output and error.
void Bench::start_session(std::size_t index) {
    Session& session = m_sessions[index];
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    session.command = forkpty(&session.fd, nullptr, nullptr, &size);
    if (session.command < 0)
        throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (session.command == 0) {
        std::vector<char*> arguments;
        for (std::string& word : m_settings.command)
            arguments.push_back(word.data());
        arguments.push_back(nullptr);
        std::vector<char*> environment;
        for (std::string& entry : m_settings.environment)
            environment.push_back(entry.data());
        environment.push_back(nullptr);
        // execve does not search PATH, so the first word must be a path to the program. Both lists
        // must end with a null pointer.
        execve(arguments[0], arguments.data(), environment.data());
        // Reached just when execve fails. _exit leaves out the flushing of stdio, which would
        // print again whatever the driver still had in its copied buffer.
        _exit(127);
    }
    // read_output reads until there is nothing left; on a blocking descriptor that last read would
    // hold up all the sessions.
    fcntl(session.fd, F_SETFL, fcntl(session.fd, F_GETFL) | O_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    // The index comes back with each event and lets play() find the session.
    event.data.u64 = index;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, session.fd, &event);
    session.awaiting = true;  // the title page is the answer to starting
    session.sent = Steady::now();
}

// Waits on this one terminal, outside the epoll loop, until the title is out and the game has been
// identified. A session that ends first, or whose game was not found, stops the whole benchmark
// with an exception.
void Bench::start_until_title(std::size_t index) {
    start_session(index);
    Session& session = m_sessions[index];
    while (session.awaiting && !session.ended) {
        pollfd one{session.fd, static_cast<short>(POLLIN), 0};
        // The timeout matters as much as the data: a page is complete after a silence, so the loop
        // has to come round when no byte arrives.
        poll(&one, 1, m_settings.quiet_ms);
        read_output(session, Steady::now());
        // Looks from the first output on, and again on each round while no game is found, since a
        // client may print before its game has started.
        if (session.game == 0 && session.bytes_since_key > 0) find_game(session);
        // page_complete accepts silence alone while the game is unknown, so the game must be known
        // first; otherwise a client's own message could pass for the title.
        if (session.game != 0 && page_complete(session, Steady::now())) session.awaiting = false;
    }
    if (session.ended || session.game == 0)
        throw std::runtime_error("session " + std::to_string(index + 1) + " started no game");
    // The game's whole CPU time so far, which is the cost of starting up to the title.
    session.cpu_ready_ns = cpu_ns(session.game);
}

// The one runes process below the parent that no earlier session has taken.
void Bench::find_game(Session& session) {
    // Without a server the command has become the game through execve, so they share one process
    // number.
    if (m_settings.game_parent == 0) {
        session.game = session.command;
        return;
    }
    for (pid_t const pid : descendants_of(m_settings.game_parent)) {
        if (!is_game(pid)) continue;
        // A game keeps its number in its session, so one claimed by an earlier session is skipped.
        // If none is free, session.game stays 0 and the caller tries again.
        bool const taken = std::any_of(m_sessions.begin(), m_sessions.end(),
                                       [pid](Session const& other) { return other.game == pid; });
        if (!taken) session.game = pid;
    }
}

// A page is complete when it has begun, has been silent for quiet_ms, and the game is back in
// poll. With 2 ms of quiet and the last byte at 10.0, a look at 11.5 says no and one at 12.1 goes
// on to ask /proc. Silence alone would not do, as a game still computing between two writes is
// silent too.
bool Bench::page_complete(Session const& session, Moment now) const {
    if (session.bytes_since_key == 0) return false;
    if (ms_between(session.last_byte, now) < m_settings.quiet_ms) return false;
    return session.game == 0 || waits_for_a_key(session.game);
}

// Empties the terminal, answering the game's question on the way, and notices the end of the
// session. Both the start-up and play() take their output through here.
void Bench::read_output(Session& session, Moment now) {
    char buffer[65536];
    for (;;) {
        ssize_t const count = read(session.fd, buffer, sizeof buffer);
        if (count > 0) {
            answer_as_a_terminal(session.fd,
                                 std::string_view(buffer, static_cast<std::size_t>(count)));
            session.bytes_since_key += static_cast<std::size_t>(count);
            // The caller's time, taken before the reading began, so all the chunks of one call
            // share it.
            session.last_byte = now;
            continue;
        }
        // Nothing more for now. Any other result without data is taken as the end; on Linux a
        // master whose other side is closed gives the error EIO and not a count of 0.
        if (count < 0 && errno == EAGAIN) return;
        // End of the session: the game has ended and closed its terminal.
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, session.fd, nullptr);
        // Comes after the removal from the epoll set, since EPOLL_CTL_DEL needs a descriptor that
        // is still open.
        close(session.fd);
        session.fd = -1;
        session.ended = true;
        // step() returns at once for an ended session, so a last page that came with the game's
        // end has its latency taken here.
        if (session.awaiting && session.bytes_since_key > 0)
            m_latencies_ms.push_back(ms_between(session.sent, session.last_byte));
        session.awaiting = false;
        return;
    }
}

// Moves one session on by at most one step: from a complete page to its pause, or from a pause
// that is over to the next key. It does nothing when neither is due, so play() can call it as
// often as it likes.
void Bench::step(Session& session, std::string const& keys, Moment now) {
    if (session.ended) return;
    if (session.awaiting) {
        if (!page_complete(session, now)) return;
        session.awaiting = false;
        // Counts to the last byte and not to now, which leaves the quiet time out. A key sent at
        // 100.0 ms whose last byte came at 103.2 and whose page was found complete at 105.4 counts
        // 3.2 ms.
        m_latencies_ms.push_back(ms_between(session.sent, session.last_byte));
        // Read once the game is back in poll, so the differences below cover its whole work on the
        // key, including any after the last byte.
        Schedule const after = schedule_of(session.game);
        m_waiting_ms.push_back(static_cast<double>(after.waiting_ns - session.at_key.waiting_ns) /
                               1e6);
        m_running_ms.push_back(static_cast<double>(after.running_ns - session.at_key.running_ns) /
                               1e6);
        std::uniform_int_distribution<int> think(m_settings.think_min_ms, m_settings.think_max_ms);
        // The pause runs from the moment the page was found complete. The distribution requires
        // that think_min_ms is not above think_max_ms.
        session.due = now + std::chrono::milliseconds(think(m_random));
        return;
    }
    if (session.next_key >= keys.size() || now < session.due) return;
    char const key = keys[session.next_key++];
    session.bytes_since_key = 0;
    // The game's counters and the clock are read before the key is written; read afterwards, they
    // would miss work the game had already begun.
    session.at_key = schedule_of(session.game);
    session.sent = Steady::now();
    session.awaiting = true;
    ++session.keys_played;
    if (write(session.fd, &key, 1) != 1) throw std::runtime_error("a key could not be sent");
}

// For the tour, a session is done when its keys are used up and the last page is complete. For the
// exit, the keys do not count: the terminal must have closed.
bool Bench::all_done(std::string const& keys, bool until_ended) const {
    return std::all_of(m_sessions.begin(), m_sessions.end(), [&](Session const& session) {
        if (until_ended) return session.ended;
        return session.ended || (!session.awaiting && session.next_key >= keys.size());
    });
}

// Until the next thing to do: a page to look at again, or a key that is due. Sessions that
// have typed all their keys wait for nothing.
int Bench::timeout_ms(std::size_t key_count, Moment now) const {
    // The longest sleep in ms. A session whose page has not begun sets no shorter limit, as its
    // first byte wakes epoll_wait by itself.
    double wait = 100;
    for (Session const& session : m_sessions) {
        if (session.ended || (!session.awaiting && session.next_key >= key_count)) continue;
        // Out of quiet time but the game still busy: look again in a millisecond.
        if (session.awaiting && session.bytes_since_key > 0)
            wait = std::min(
                wait, std::max(1.0, m_settings.quiet_ms - ms_between(session.last_byte, now)));
        else if (!session.awaiting)
            wait = std::min(wait, ms_between(now, session.due));
    }
    // Rounds up to whole milliseconds, so the loop does not wake just short of the moment: 1.3
    // becomes 2, and 1.0 stays 1. An overdue key gives a negative wait, which epoll_wait could
    // take for no limit at all; max turns it into 0.
    return std::max(0, static_cast<int>(wait + 0.999));
}

// Plays KEYS in every session, each key once the page before it is out and a pause has passed.
void Bench::play(std::string const& keys, bool until_ended) {
    // The players do not all start at the same instant.
    std::uniform_int_distribution<int> think(m_settings.think_min_ms, m_settings.think_max_ms);
    // Expects that no session is awaiting a page, as start_until_title and an earlier play() leave
    // them. The first key gets a random pause too, which spreads the sessions out.
    for (Session& session : m_sessions) {
        session.next_key = 0;
        session.due = Steady::now() + std::chrono::milliseconds(think(m_random));
    }
    std::vector<epoll_event> events(m_sessions.size());
    while (!all_done(keys, until_ended)) {
        int const ready = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()),
                                     timeout_ms(keys.size(), Steady::now()));
        Moment const now = Steady::now();
        for (int i = 0; i < ready; ++i)
            read_output(m_sessions[events[i].data.u64], now);
        // All sessions get their step, not just those with output: a quiet time running out and a
        // key falling due raise no event. The clock is read anew because the reading above has
        // taken time.
        for (Session& session : m_sessions)
            step(session, keys, Steady::now());
    }
}

// What the server's processes beside the games (sshd's for each connection) have used.
long long Bench::server_cpu_ns() const {
    // Sums the processes alive at this moment, games left out. With no server the answer is 0.
    long long ns = 0;
    if (m_settings.game_parent == 0) return ns;
    for (pid_t const pid : descendants_of(m_settings.game_parent))
        if (!is_game(pid)) ns += cpu_ns(pid);
    return ns;
}

// Reads the games while they wait at the menu after the tour. Rss counts a shared page in full for
// each process that has it, while Pss divides it among them.
void Bench::report_memory() {
    std::vector<double> unique;
    Memory total;
    for (Session const& session : m_sessions) {
        Memory const memory = memory_of(session.game);
        unique.push_back(static_cast<double>(memory.unique_kb));
        total.unique_kb += memory.unique_kb;
        total.rss_kb += memory.rss_kb;
        total.pss_kb += memory.pss_kb;
    }
    // At least 1, as parse_settings refuses fewer sessions, so the divisions hold. They round down
    // to whole kB.
    long const n = static_cast<long>(m_sessions.size());
    std::printf("memory per game at the menu: unique %ld kB (max %.0f), Rss %ld kB, Pss %ld kB\n",
                total.unique_kb / n, percentile(unique, 1.0), total.rss_kb / n, total.pss_kb / n);
    note("unique_kb", static_cast<double>(total.unique_kb / n));
    note("unique_max_kb", percentile(unique, 1.0));
    note("rss_kb", static_cast<double>(total.rss_kb / n));
    note("pss_kb", static_cast<double>(total.pss_kb / n));
    if (m_settings.game_parent == 0) return;
    // Divided by the sessions, not by the processes: two server processes of 1500 kB for each
    // session come out as 3000 kB.
    Memory others;
    for (pid_t const pid : descendants_of(m_settings.game_parent)) {
        if (is_game(pid)) continue;
        Memory const memory = memory_of(pid);
        others.unique_kb += memory.unique_kb;
        others.rss_kb += memory.rss_kb;
    }
    std::printf(
        "  and the server's processes for each session beside the game: unique %ld kB,"
        " Rss %ld kB\n",
        others.unique_kb / n, others.rss_kb / n);
    note("server_unique_kb", static_cast<double>(others.unique_kb / n));
    note("server_rss_kb", static_cast<double>(others.rss_kb / n));
}

// Takes the counters before and after a sleep in which the driver sends no key and reads no
// output, so what they gained is the games' own activity. Both lists follow the order of
// m_sessions.
void Bench::report_idle() {
    std::vector<long long> cpu_before;
    std::vector<long> wakeups_before;
    for (Session const& session : m_sessions) {
        cpu_before.push_back(cpu_ns(session.game));
        wakeups_before.push_back(wakeups(session.game));
    }
    long long const server_before = server_cpu_ns();
    sleep(static_cast<unsigned>(m_settings.idle_seconds));
    long long const server = server_cpu_ns() - server_before;
    long long cpu = 0;
    long woken = 0;
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        cpu += cpu_ns(m_sessions[i].game) - cpu_before[i];
        woken += wakeups(m_sessions[i].game) - wakeups_before[i];
    }
    std::printf("idle %d s at the menu, all games together: %.3f ms CPU, %ld wake-ups\n",
                m_settings.idle_seconds, static_cast<double>(cpu) / 1e6, woken);
    note("idle_cpu_ms", static_cast<double>(cpu) / 1e6);
    note("idle_wakeups", static_cast<double>(woken));
    if (m_settings.game_parent != 0)
        std::printf("  and the server's processes beside them: %.3f ms CPU\n",
                    static_cast<double>(server) / 1e6);
}

// Combines each session's CPU readings with the samples that step() gathered, so it must run after
// the tour and after cpu_played_ns has been set.
void Bench::report_play() {
    std::vector<double> per_key_ms;
    std::vector<double> start_ms;
    for (Session const& session : m_sessions) {
        start_ms.push_back(static_cast<double>(session.cpu_ready_ns) / 1e6);
        // The tour's CPU time spread over its keys: 12 ms at the title, 40 ms after the tour and
        // 28 keys give 1 ms a key. The lower bound of 1 avoids a division by zero when no key was
        // played.
        per_key_ms.push_back(static_cast<double>(session.cpu_played_ns - session.cpu_ready_ns) /
                             1e6 / std::max(1, session.keys_played));
    }
    std::printf(
        "CPU per game: start-up to the title %.2f ms (p50), per key %.3f ms (p50),"
        " %.3f ms (max)\n",
        percentile(start_ms, 0.5), percentile(per_key_ms, 0.5), percentile(per_key_ms, 1.0));
    note("start_ms", percentile(start_ms, 0.5));
    note("key_cpu_ms", percentile(per_key_ms, 0.5));
    if (m_settings.game_parent != 0) {
        int keys = 0;
        for (Session const& session : m_sessions)
            keys += session.keys_played;
        std::printf(
            "  and the server's processes beside the games: %.3f ms per key\n",
            static_cast<double>(m_server_played_ns - m_server_ready_ns) / 1e6 / std::max(1, keys));
        note("server_key_ms",
             static_cast<double>(m_server_played_ns - m_server_ready_ns) / 1e6 / std::max(1, keys));
    }
    std::printf(
        "key press to last byte (%zu keys): p50 %.3f ms, p90 %.3f ms, p99 %.3f ms, max %.3f ms\n",
        m_latencies_ms.size(), percentile(m_latencies_ms, 0.5), percentile(m_latencies_ms, 0.9),
        percentile(m_latencies_ms, 0.99), percentile(m_latencies_ms, 1.0));
    note("latency_p50_ms", percentile(m_latencies_ms, 0.5));
    note("latency_p99_ms", percentile(m_latencies_ms, 0.99));
    std::printf("  the game on a CPU meanwhile: p50 %.3f ms, p90 %.3f ms, p99 %.3f ms\n",
                percentile(m_running_ms, 0.5), percentile(m_running_ms, 0.9),
                percentile(m_running_ms, 0.99));
    // Read beside the line above, this tells a slow game from a crowded machine: the first grows
    // with the game's own work, the second with the competition for CPUs.
    std::printf("  the game waiting for a CPU: p50 %.3f ms, p90 %.3f ms, p99 %.3f ms\n",
                percentile(m_waiting_ms, 0.5), percentile(m_waiting_ms, 0.9),
                percentile(m_waiting_ms, 0.99));
}

// Waits for the commands and not the games, which below a server are not the driver's children. A
// command counts as played when it exited by itself with status 0, not when a signal ended it.
void Bench::collect_statuses() {
    int played = 0;
    for (Session& session : m_sessions) {
        int status = 0;
        if (waitpid(session.command, &status, 0) == session.command && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0)
            ++played;
    }
    std::printf("ended through the exit page with status 0: %d of %zu\n", played,
                m_sessions.size());
    note("played", played);
    // RUSAGE_SELF covers the driver without its children. The driver shares the machine with the
    // games, so its own use helps to judge their figures.
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("this driver used %.0f ms CPU in all\n",
                static_cast<double>(self.ru_utime.tv_sec + self.ru_stime.tv_sec) * 1e3 +
                    static_cast<double>(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e3);
}

// The order carries the measurement: titles, tour, figures of the tour, memory and idle time at
// the menu, and just then the exit, after which there are no games left to look at in /proc.
void Bench::run() {
    std::printf("%d sessions, %zu keys each, %d to %d ms between a page and the next key\n",
                m_settings.sessions, m_settings.keys.size(), m_settings.think_min_ms,
                m_settings.think_max_ms);
    // Sized once, before a reference to any session is taken; growing the vector later could move
    // the sessions.
    m_sessions.resize(static_cast<std::size_t>(m_settings.sessions));
    // One at a time, so that each game below a server is known by the order it came in.
    for (std::size_t i = 0; i < m_sessions.size(); ++i)
        start_until_title(i);
    // The samples start empty here, so that they hold the keys of the tour alone.
    m_latencies_ms.clear();
    m_waiting_ms.clear();
    m_running_ms.clear();
    m_server_ready_ns = server_cpu_ns();
    play(m_settings.keys, false);
    for (Session& session : m_sessions)
        session.cpu_played_ns = cpu_ns(session.game);
    m_server_played_ns = server_cpu_ns();
    report_play();
    report_memory();
    report_idle();
    // Comes after report_play, so the exit's latencies are not in the printed figures.
    play(k_exit_keys, true);
    collect_statuses();
    // Last of all, so a run stopped by an exception on the way leaves no line in the record.
    write_record();
}

void print_usage() {
    std::puts(
        "usage: bench_sessions [--sessions N] [--keys KEYS] [--think MIN_MS:MAX_MS]\n"
        "                      [--idle SECONDS] [--quiet MS] [--env NAME=VALUE]...\n"
        "                      [--games-below PID] [--record FILE] -- COMMAND [ARGUMENT]...\n"
        "Starts N sessions of COMMAND, each on a terminal of 80 x 25, one after the other; then\n"
        "every session types KEYS (one character a key, default: a tour of the menu), a pause\n"
        "of MIN_MS to MAX_MS after each page (default 500:1500), waits SECONDS at the menu and\n"
        "leaves through the exit page. COMMAND is runes --terminal, or a client whose games\n"
        "run below PID (an sshd). The environment is TERM=xterm-256color LANG=C.UTF-8 and\n"
        "each --env. --record appends the figures to FILE as one line of NAME=VALUE.");
}

// Reads pairs of option and value up to "--" and takes the rest as the command. Errors, also those
// of std::stoi for a value that is no number, leave as exceptions that main prints.
Settings parse_settings(int argc, char** argv) {
    Settings settings;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        std::string const option = argv[i];
        if (option == "--help") {
            print_usage();
            std::exit(0);
        }
        if (i + 1 >= argc) throw std::runtime_error(option + " needs a value");
        std::string const value = argv[++i];
        if (option == "--sessions")
            settings.sessions = std::stoi(value);
        else if (option == "--keys")
            settings.keys = value;
        else if (option == "--idle")
            settings.idle_seconds = std::stoi(value);
        else if (option == "--quiet")
            settings.quiet_ms = std::stoi(value);
        else if (option == "--games-below")
            settings.game_parent = std::stoi(value);
        else if (option == "--record")
            settings.record = value;
        else if (option == "--env")
            settings.environment.push_back(value);
        else if (option == "--think") {
            // stoi stops at the colon, so "500:1500" gives 500 here and 1500 below. Without a
            // colon, find returns npos, adding 1 wraps it to 0, and the whole value is read twice:
            // "800" means a fixed pause of 800 ms.
            settings.think_min_ms = std::stoi(value);
            settings.think_max_ms = std::stoi(value.substr(value.find(':') + 1));
        } else
            throw std::runtime_error("unknown option " + option);
    }
    // Steps over the "--" itself. When there is none, the index is already past the end, the
    // command stays empty and the check below reports it.
    for (++i; i < argc; ++i)
        settings.command.emplace_back(argv[i]);
    if (settings.command.empty()) throw std::runtime_error("no COMMAND after --");
    if (settings.sessions < 1) throw std::runtime_error("--sessions needs at least 1");
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Settings settings = parse_settings(argc, argv);
        // One terminal each, and the games' own descriptors besides.
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        // A process may raise its soft limit up to the hard one without privileges. The games
        // inherit the new limit through fork and execve.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        Bench bench(std::move(settings));
        bench.run();
    } catch (std::exception const& error) {
        std::fprintf(stderr, "bench_sessions: %s\n", error.what());
        return 1;
    }
    return 0;
}
