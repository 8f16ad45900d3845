// Raw mode, the poll loop over the terminal and the signal pipe, and the picture's output.
// Signals only leave a byte in the pipe; stopping, ending and redrawing happen here.
#include "platform/terminal.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace runes {
namespace {

constexpr std::array k_handled_signals = {SIGWINCH, SIGCONT, SIGTSTP, SIGTERM,
                                          SIGHUP,   SIGINT,  SIGQUIT};

// A lone Esc is told from the start of a key's escape sequence by this pause.
constexpr int k_escape_timeout_ms = 50;

// Alternate screen, cursor hidden, autowrap off; and back.
constexpr std::string_view k_enter_sequences = "\x1b[?1049h\x1b[?25l\x1b[?7l";
constexpr std::string_view k_leave_sequences = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr std::string_view k_clear_screen = "\x1b[0m\x1b[2J";

std::string_view environment(char const* name) {
    char const* const value = std::getenv(name);
    return value ? value : "";
}

bool names_utf8(std::string_view locale) {
    std::string lower(locale);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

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
// may come back interrupted and is simply made again.
bool set_modes(int fd, termios const& modes) {
    for (;;) {
        if (tcsetattr(fd, TCSANOW, &modes) == 0) return true;
        if (errno != EINTR) return false;
    }
}

PlatformExit terminal_gone() {
    return PlatformExit(ExitStatus::platform_failed, "the terminal has closed; the game ends");
}

}  // namespace

TerminalTraits terminal_traits_from_environment() {
    std::string_view locale = environment("LC_ALL");
    if (locale.empty()) locale = environment("LC_CTYPE");
    if (locale.empty()) locale = environment("LANG");
    bool const utf8 = names_utf8(locale);
    std::string_view const colour = environment("COLORTERM");
    bool const truecolour = colour == "truecolor" || colour == "24bit";
    return {utf8 ? CharacterSet::utf8 : CharacterSet::ascii,
            truecolour ? ColourDepth::truecolour : ColourDepth::standard16,
            utf8 ? InputEncoding::utf8 : InputEncoding::latin1};
}

bool standard_streams_are_terminals() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

TerminalPlatform::TerminalPlatform(int input_fd, int output_fd, TerminalTraits traits,
                                   Clock clock)
    : m_input(input_fd),
      m_output(output_fd),
      m_traits(traits),
      m_clock(clock),
      m_signals(k_handled_signals),
      m_decoder(traits.input),
      m_encoder(traits.colours) {}

TerminalPlatform::~TerminalPlatform() {
    release_terminal();
}

void TerminalPlatform::enter_graphics() {
    take_terminal();
}

void TerminalPlatform::present(Screen const& screen) {
    process_signals();
    m_picture = terminal_picture(screen, m_traits.characters);
    if (m_hold != Hold::taken || too_small()) return;
    std::string const changes = m_encoder.encode(*m_picture);
    if (!changes.empty()) write_or_fail(changes);
}

unsigned char TerminalPlatform::next_key() {
    for (;;) {
        process_signals();
        // While the picture cannot be seen, keys wait for it to come back.
        bool const picture_hidden = m_hold == Hold::taken && too_small();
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
    m_hold = Hold::taken;
    write_or_fail(std::string(k_enter_sequences));
    query_size();
    redraw_everything();
}

void TerminalPlatform::release_terminal(Hold next) {
    if (m_hold != Hold::taken) return;
    m_hold = next;
    // Nothing can be done if the terminal is already gone.
    write_all(std::string(k_leave_sequences));
    set_modes(m_input, *m_saved_modes);
}

void TerminalPlatform::process_signals() {
    for (std::vector<int> signals = m_signals.take(); !signals.empty();
         signals = m_signals.take()) {
        bool redraw = false;
        for (int const signal : signals) {
            if (signal == SIGWINCH) {
                redraw = true;
            } else if (signal == SIGCONT) {
                // Whoever stopped us may have changed the terminal's modes: take it again.
                if (m_hold != Hold::not_yet) take_terminal();
            } else if (signal == SIGTSTP) {
                stop_until_continued();
            } else {
                end_by_signal(signal);
            }
        }
        if (redraw && m_hold == Hold::taken) {
            query_size();
            redraw_everything();
        }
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
    std::_Exit(exit_code_for_signal(signal));  // only if the signal's default is not to end the process
}

void TerminalPlatform::query_size() {
    winsize size{};
    bool const known =
        ioctl(m_output, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
    m_rows = known ? size.ws_row : k_text_rows;
    m_columns = known ? size.ws_col : k_text_columns;
}

bool TerminalPlatform::too_small() const {
    return m_rows < k_text_rows || m_columns < k_text_columns;
}

void TerminalPlatform::redraw_everything() {
    if (too_small()) {
        m_encoder.forget();
        write_or_fail(too_small_message(m_rows, m_columns));
        return;
    }
    // A larger terminal shows the picture in its middle.
    m_encoder.forget(1 + (m_rows - k_text_rows) / 2, 1 + (m_columns - k_text_columns) / 2);
    std::string bytes(k_clear_screen);
    if (m_picture) bytes += m_encoder.encode(*m_picture);
    write_or_fail(bytes);
}

void TerminalPlatform::wait_for_input() {
    // Keys already decoded are not joined by more until they are taken: the rest of the
    // type-ahead waits in the terminal's own buffer.
    short const key_events = m_decoder.has_key() ? 0 : POLLIN;
    std::array<pollfd, 2> fds = {{{m_input, key_events, 0}, {m_signals.read_fd(), POLLIN, 0}}};
    int const timeout = m_decoder.awaiting_more() ? k_escape_timeout_ms : -1;
    int const ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
        if (errno == EINTR) return;
        throw PlatformExit(ExitStatus::platform_failed,
                           std::string("cannot wait for keys: ") + std::strerror(errno));
    }
    if (ready == 0) {
        m_decoder.time_passed();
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
        m_decoder.feed(std::span(bytes.data(), static_cast<std::size_t>(count)));
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    throw terminal_gone();  // end of input, or EIO once the terminal has hung up
}

void TerminalPlatform::write_or_fail(std::string const& bytes) {
    if (!write_all(bytes)) throw terminal_gone();
}

bool TerminalPlatform::write_all(std::string const& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t const written = write(m_output, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace runes
