// Raw mode, the poll loop over the terminal and the signal pipe, and the picture's output.
// Signals only leave a byte in the pipe; stopping, ending and redrawing happen here.
#include "platform/terminal/terminal.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/terminal_picture.hpp"

namespace runes {
namespace {

using namespace std::chrono_literals;

// Signals that ask for work: a new size, taking the terminal again, stopping.
constexpr std::array k_work_signals = {SIGWINCH, SIGCONT, SIGTSTP};

// A lone Esc is told from the start of a key's escape sequence by this pause.
constexpr int k_escape_timeout_ms = 50;
// How long a terminal has to answer the questions of the start, and to take the last bytes when
// the game ends; a stuck terminal gets no more.
constexpr auto k_answer_patience = 500ms;
constexpr auto k_farewell_patience = 300ms;

// Alternate screen, cursor hidden, autowrap off; and back. A terminal without an alternate
// screen (GNU screen by default, mosh, the Linux console) keeps the picture: the shell goes on
// from a fresh line below it, as after `less`, so the cursor leaves from the bottom row's start.
constexpr std::string_view k_enter_sequences = "\x1b[?1049h\x1b[?25l\x1b[?7l";
constexpr std::string_view k_leave_sequences = "\x1b[0m\x1b[999;1H\r\n\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr std::string_view k_clear_screen = "\x1b[0m\x1b[2J";

// Keys arrive byte by byte as typed; Ctrl+C, Ctrl+Z, Ctrl+S and Ctrl+Q are keys like any other.
termios raw_modes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IXON | IXOFF);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// A game started in the background stops at its first mode change until `fg`; then the call
// may come back interrupted and is simply made again. TCSANOW does not wait for the output.
bool set_modes(int fd, termios const& modes) {
    for (;;) {
        if (tcsetattr(fd, TCSANOW, &modes) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// The work signals, and every signal whose default would end the game: each of those ends it
// with the terminal given back first.
std::vector<int> handled_signals() {
    std::vector<int> signals(k_work_signals.begin(), k_work_signals.end());
    std::vector<int> const ending = ending_signals();
    signals.insert(signals.end(), ending.begin(), ending.end());
    return signals;
}

bool ends_the_game(int signal) {
    return std::find(k_work_signals.begin(), k_work_signals.end(), signal) == k_work_signals.end();
}

PlatformExit terminal_gone() {
    return PlatformExit(ExitStatus::platform_failed, "the terminal has closed; the game ends");
}

}  // namespace

bool standard_streams_are_terminals() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

TerminalPlatform::TerminalPlatform(int input_fd, int output_fd, TerminalTraits traits, Clock clock,
                                   std::optional<IdleExit> idle_exit)
    : m_input(input_fd),
      m_traits(traits),
      m_clock(clock),
      m_idle(idle_exit),
      m_signals(handled_signals(), BlockingCalls::interrupted),
      m_output(output_fd),
      m_decoder(input_encoding(traits)),
      m_refused(input_encoding(traits)),
      m_reader(character_set(traits)),
      m_encoder(traits.colours) {}

TerminalPlatform::~TerminalPlatform() {
    release_terminal();
}

void TerminalPlatform::enter_graphics() {
    take_terminal();
}

void TerminalPlatform::present(Screen const& screen) {
    process_signals();
    if (!m_picture) m_picture.emplace();
    m_reader.read(screen, *m_picture);
    std::optional<RowLayout> const rows = layout();
    if (m_hold != Hold::taken || !rows) return;
    std::string const changes = m_encoder.encode(*m_picture, *rows);
    if (!changes.empty()) write_picture_bytes(changes);
}

unsigned char TerminalPlatform::next_key() {
    for (;;) {
        process_signals();
        // While the picture cannot be seen, the keys typed before wait for it to come back.
        bool const picture_hidden = m_hold == Hold::taken && !layout();
        if (m_decoder.has_key() && !picture_hidden) return m_decoder.take_key();
        wait_for_input();
    }
}

void TerminalPlatform::take_terminal() {
    if (!m_saved_modes) {
        auto saved = std::make_unique<termios>();
        if (tcgetattr(m_input, saved.get()) != 0)
            throw PlatformExit(ExitStatus::platform_failed,
                               std::string("cannot use the terminal: ") + std::strerror(errno));
        m_saved_modes = std::move(saved);
    }
    // TCSANOW, not TCSAFLUSH: keys typed before the game started are kept.
    if (!set_modes(m_input, raw_modes(*m_saved_modes)))
        throw PlatformExit(ExitStatus::platform_failed,
                           std::string("cannot use the terminal: ") + std::strerror(errno));
    bool const first_time = m_hold == Hold::not_yet;
    m_hold = Hold::taken;
    m_faults.arm({m_output.fd(), k_leave_sequences, m_input, *m_saved_modes});
    write_picture_bytes(std::string(k_enter_sequences));
    if (first_time) ask_the_terminal();
    query_size();
    redraw_everything();
}

// What the environment left open, the encoding and the colours, asked in one write and answered
// within one wait. Keys typed while the terminal answers stay keys, in the order typed.
void TerminalPlatform::ask_the_terminal() {
    std::string const questions = start_up_questions(m_traits);
    if (questions.empty()) return;
    write_picture_bytes(questions);
    std::string answer;
    auto const deadline = std::chrono::steady_clock::now() + k_answer_patience;
    while (!holds_the_last_answer(answer)) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        std::array<pollfd, 2> fds = {{{m_input, POLLIN, 0}, {m_signals.read_fd(), POLLIN, 0}}};
        int const ready = poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (fds[1].revents & POLLIN)) collect_signals();
        if (ready <= 0 || !(fds[0].revents & POLLIN)) continue;
        std::array<char, 256> bytes{};
        ssize_t const count = read(m_input, bytes.data(), bytes.size());
        if (count <= 0) break;
        answer.append(bytes.data(), static_cast<std::size_t>(count));
    }
    bool const encoding_asked = m_traits.encoding == Encoding::ask_the_terminal;
    TerminalAnswers const answers = take_answers(answer, encoding_asked);
    if (encoding_asked) {
        m_traits.encoding = encoding_from_answer(answers.cursor);
        m_answer_outstanding = !answers.cursor;
    }
    if (answers.colours) m_traits.colours = std::max(m_traits.colours, *answers.colours);
    m_decoder = KeyDecoder(input_encoding(m_traits));
    m_refused = KeyDecoder(input_encoding(m_traits));
    m_reader = PictureReader(character_set(m_traits));
    m_encoder = PictureEncoder(m_traits.colours);
    m_decoder.feed(std::span(reinterpret_cast<std::uint8_t const*>(answer.data()), answer.size()));
}

void TerminalPlatform::release_terminal(Hold next) {
    if (m_hold != Hold::taken) return;
    m_hold = next;
    m_faults.disarm();
    // Nothing can be done if the terminal is already gone, or its output will not drain.
    m_output.write_within(k_leave_sequences, k_farewell_patience);
    set_modes(m_input, *m_saved_modes);
}

// Ending signals end the game at once, whatever it was doing; the others wait their turn.
void TerminalPlatform::collect_signals() {
    for (int const signal : m_signals.take()) {
        if (ends_the_game(signal)) end_by_signal(signal);
        m_pending_signals.push_back(signal);
    }
}

void TerminalPlatform::process_signals() {
    collect_signals();
    while (!m_pending_signals.empty()) {
        std::vector<int> const signals = std::exchange(m_pending_signals, {});
        bool redraw = false;
        for (int const signal : signals) {
            if (signal == SIGWINCH) {
                redraw = true;
            } else if (signal == SIGCONT) {
                // Whoever stopped us may have changed the terminal's modes: take it again.
                if (m_hold != Hold::not_yet) take_terminal();
                // Whoever brought the game back is at the keyboard: the idle time starts again.
                m_idle.key_came();
            } else if (signal == SIGTSTP) {
                stop_until_continued();
            }
        }
        if (redraw && m_hold == Hold::taken) {
            query_size();
            redraw_everything();
        }
        collect_signals();
    }
    // No SIGCONT came: the stop was not allowed (an orphaned process group), so play on.
    if (m_hold == Hold::stopped) take_terminal();
}

void TerminalPlatform::stop_until_continued() {
    release_terminal(Hold::stopped);
    m_signals.use_default_action(SIGTSTP);
    std::raise(SIGTSTP);  // returns once SIGCONT has come; its byte is then in the pipe
    m_signals.catch_again(SIGTSTP);
}

void TerminalPlatform::end_by_signal(int signal) {
    release_terminal();
    m_signals.use_default_action(signal);
    std::raise(signal);
    std::_Exit(
        exit_code_for_signal(signal));  // only if the signal's default is not to end the process
}

void TerminalPlatform::query_size() {
    winsize size{};
    bool const known =
        ioctl(m_output.fd(), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
    m_rows = known ? size.ws_row : k_text_rows;
    m_columns = known ? size.ws_col : k_text_columns;
}

std::optional<RowLayout> TerminalPlatform::layout() const {
    return row_layout(m_rows, m_columns);
}

void TerminalPlatform::redraw_everything() {
    std::optional<RowLayout> const rows = layout();
    if (!rows) {
        // Keys typed so far were meant for the picture; those typed from now on are refused.
        if (!m_showing_message) read_waiting_input(Typed::for_the_game);
        m_showing_message = true;
        m_refused = KeyDecoder(input_encoding(m_traits));
        m_encoder.forget();
        write_picture_bytes(too_small_message(m_rows, m_columns));
        return;
    }
    if (std::exchange(m_showing_message, false)) read_waiting_input(Typed::at_the_message);
    Cell const origin = picture_origin(m_rows, m_columns, *rows);
    m_encoder.forget(origin.row, origin.column);
    std::string bytes(k_clear_screen);
    if (m_picture) bytes += m_encoder.encode(*m_picture, *rows);
    write_picture_bytes(bytes);
}

void TerminalPlatform::wait_for_input() {
    bool const refusing = m_hold == Hold::taken && !layout();
    // Keys already decoded are not joined by more until they are taken: the rest of the
    // type-ahead waits in the terminal's own buffer.
    short const key_events = m_decoder.has_key() && !refusing ? 0 : POLLIN;
    std::array<pollfd, 2> fds = {{{m_input, key_events, 0}, {m_signals.read_fd(), POLLIN, 0}}};
    KeyDecoder const& decoder = refusing ? m_refused : m_decoder;
    int const timeout = m_idle.wait_ms(decoder.awaiting_more() ? k_escape_timeout_ms : -1);
    int const ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
        if (errno == EINTR) return;
        throw PlatformExit(ExitStatus::platform_failed,
                           std::string("cannot wait for keys: ") + std::strerror(errno));
    }
    if (ready == 0) {
        (refusing ? m_refused : m_decoder).time_passed();
        m_idle.check();
        return;
    }
    short const input_events = fds[0].revents;
    if (input_events & POLLIN)
        read_input();
    else if (input_events & (POLLHUP | POLLERR | POLLNVAL))
        throw terminal_gone();
}

void TerminalPlatform::read_input() {
    std::array<std::uint8_t, 256> bytes{};
    ssize_t const count = read(m_input, bytes.data(), bytes.size());
    if (count > 0) {
        m_idle.key_came();
        std::span typed(bytes.data(), static_cast<std::size_t>(count));
        if (m_answer_outstanding) typed = without_late_answer(typed);
        if (m_hold == Hold::taken && !layout())
            refuse_keys(typed);
        else
            m_decoder.feed(typed);
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    throw terminal_gone();  // end of input, or EIO once the terminal has hung up
}

// An answer that came after the wait is no key press: it is taken out of the input, once.
std::span<std::uint8_t> TerminalPlatform::without_late_answer(std::span<std::uint8_t> bytes) {
    std::string_view const text(reinterpret_cast<char const*>(bytes.data()), bytes.size());
    std::optional<CursorReport> const report = find_cursor_report(text);
    if (!report) return bytes;
    m_answer_outstanding = false;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(report->end), bytes.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(report->begin));
    return bytes.first(bytes.size() - (report->end - report->begin));
}

// What the terminal holds already was typed before the message came or went: while it came,
// for the game; while it showed, for nobody.
void TerminalPlatform::read_waiting_input(Typed typed) {
    for (;;) {
        pollfd fd{m_input, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) return;
        std::array<std::uint8_t, 256> bytes{};
        ssize_t const count = read(m_input, bytes.data(), bytes.size());
        if (count <= 0) return;
        std::span const waiting(bytes.data(), static_cast<std::size_t>(count));
        if (typed == Typed::for_the_game)
            m_decoder.feed(waiting);
        else
            refuse_keys(waiting);
    }
}

void TerminalPlatform::refuse_keys(std::span<std::uint8_t const> bytes) {
    m_refused.feed(bytes);
    while (m_refused.has_key()) {
        if (quits_too_small_message(m_refused.take_key()))
            throw PlatformExit(ExitStatus::played, "");
    }
}

// A write cut short by a signal is given up: every signal but the ending ones (which end the
// game right here) leads to a whole new picture anyway.
void TerminalPlatform::write_picture_bytes(std::string const& bytes) {
    switch (m_output.write(bytes, m_signals.read_fd())) {
        case TerminalOutput::Outcome::written:
            return;
        case TerminalOutput::Outcome::interrupted:
            collect_signals();
            m_encoder.forget();
            return;
        case TerminalOutput::Outcome::failed:
            throw terminal_gone();
    }
}

}  // namespace runes
