// The console's modes, the wait over its input, the session's control events and a hidden window
// that hears of the end of the user's session, and the picture's output.
#include "platform/windows/console_platform.hpp"

#include <windows.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/windows/wide_text.hpp"
#include "platform/windows/window_object.hpp"
#include "text/key_codes.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

// Alternate screen, cursor hidden, autowrap off; and back.
constexpr std::string_view k_enter_sequences = "\x1b[?1049h\x1b[?25l\x1b[?7l";
constexpr std::string_view k_leave_sequences = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr std::string_view k_clear_screen = "\x1b[0m\x1b[2J";
constexpr wchar_t const* k_session_window_class = L"RunesConsoleSession";

PlatformExit console_gone() {
    return PlatformExit(ExitStatus::platform_failed, "the console has closed; the game ends");
}

bool is_set(char const* name) {
    char const* const value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A console program that uses windows hears of logoff and shutdown only through a window of its
// own; by the time the message has been answered the process may be gone, so the console is
// given back and the line said right here.
LRESULT CALLBACK session_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    ConsoleSession* const session = window_object<ConsoleSession>(window, message, l);
    if (message == WM_ENDSESSION && w && session != nullptr) {
        session->restore();
        report(console_gone().what());
        ExitProcess(exit_code(ExitStatus::platform_failed));
    }
    return DefWindowProcW(window, message, w, l);
}

HWND make_session_window(ConsoleSession& session) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = session_window_procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = k_session_window_class;
    RegisterClassExW(&type);
    return CreateWindowExW(0, k_session_window_class, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                           nullptr, type.hInstance, &session);
}

// Wine's console accepts virtual terminal mode but keeps escape sequences as characters of its
// grid: it is given the cells themselves.
bool runs_under_wine() {
    HMODULE const system = GetModuleHandleW(L"ntdll.dll");
    return system != nullptr && GetProcAddress(system, "wine_get_version") != nullptr;
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

TerminalTraits console_traits(bool windows_terminal, bool no_colour) {
    return {Encoding::utf8, windows_terminal ? TerminalFont::braille : TerminalFont::console,
            no_colour ? ColourDepth::none : ColourDepth::truecolour};
}

TerminalTraits console_traits_from_environment() {
    return console_traits(is_set("WT_SESSION"), is_set("NO_COLOR"));
}

ConsolePlatform::ConsolePlatform(Clock clock, ConsoleSession& session,
                                 std::optional<IdleExit> idle_exit)
    : m_clock(clock),
      m_idle(idle_exit),
      m_session(session),
      m_input(GetStdHandle(STD_INPUT_HANDLE)),
      m_output(GetStdHandle(STD_OUTPUT_HANDLE)),
      m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_session_window(nullptr),
      m_traits(console_traits_from_environment()),
      m_reader(character_set(m_traits)),
      m_encoder(m_traits.colours),
      m_cells_only(runs_under_wine()) {
    if (!m_session.has_console() || !is_console(m_input) || !is_console(m_output)) {
        CloseHandle(m_wake);
        throw PlatformExit(ExitStatus::platform_failed,
                           "--terminal needs a console on standard input and output (runes.com "
                           "plays in the console it is started in)");
    }
    m_session_window = make_session_window(m_session);
}

ConsolePlatform::~ConsolePlatform() {
    release_console();
    if (m_session_window != nullptr) DestroyWindow(static_cast<HWND>(m_session_window));
    CloseHandle(m_wake);
}

void ConsolePlatform::enter_graphics() {
    if (!m_taken) take_console();
}

void ConsolePlatform::take_console() {
    DWORD output_mode = 0;
    DWORD input_mode = 0;
    GetConsoleMode(m_output, &output_mode);
    GetConsoleMode(m_input, &input_mode);
    if (m_cells_only) {
        m_cells.emplace(m_output);
    } else if (!SetConsoleMode(m_output, output_mode | ENABLE_PROCESSED_OUTPUT |
                                             ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                             DISABLE_NEWLINE_AUTO_RETURN)) {
        throw PlatformExit(ExitStatus::platform_failed,
                           "this console has no virtual terminal support, which the game needs "
                           "(Windows 10 version 1903 or later, or Windows Terminal)");
    }
    // No processed input, so that Ctrl+C is a key; no line editing, no echo.
    SetConsoleMode(m_input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
                                (input_mode & ENABLE_QUICK_EDIT_MODE));
    m_session.start_playing(m_wake);
    m_taken = true;
    if (!m_cells) write(std::string(k_enter_sequences));
    size_changed();
    redraw_everything();
}

void ConsolePlatform::release_console() {
    if (!m_taken) return;
    m_taken = false;
    // Nothing can be done if the console is already gone.
    DWORD written = 0;
    if (!m_cells)
        WriteFile(m_output, k_leave_sequences.data(), static_cast<DWORD>(k_leave_sequences.size()),
                  &written, nullptr);
    m_cells.reset();
    m_session.stop_playing();
    m_session.restore_modes();
}

void ConsolePlatform::present(Screen const& screen) {
    check_closed();
    m_picture = m_reader.read(screen);
    if (!m_taken) return;
    if (size_changed()) return redraw_everything();
    std::optional<RowLayout> const rows = layout();
    if (!rows) return;
    if (m_cells) return m_cells->show(*m_picture, *rows, picture_origin(m_rows, m_columns, *rows));
    std::string const changes = m_encoder.encode(*m_picture, *rows);
    if (!changes.empty()) write(changes);
}

unsigned char ConsolePlatform::next_key() {
    enter_graphics();
    for (;;) {
        check_closed();
        while (std::optional<unsigned char> const key = m_session.take_control_key())
            take_codes(std::string(1, static_cast<char>(*key)));
        // Not every console tells of a new size: it is looked at on every pass.
        if (size_changed()) redraw_everything();
        if (!m_keys.empty() && layout()) {
            unsigned char const key = m_keys.front();
            m_keys.pop_front();
            return key;
        }
        wait_for_input();
    }
}

// The visible window's size, which the picture's layout follows.
bool ConsolePlatform::size_changed() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(m_output, &info)) return false;
    int const rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    int const columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (rows == m_rows && columns == m_columns) return false;
    m_rows = rows;
    m_columns = columns;
    return true;
}

std::optional<RowLayout> ConsolePlatform::layout() const {
    return row_layout(m_rows, m_columns);
}

void ConsolePlatform::redraw_everything() {
    std::optional<RowLayout> const rows = layout();
    m_showing_message = !rows;
    if (!rows) {
        // Keys typed so far were meant for the picture and wait for it; those typed from now on
        // are refused, but for q.
        if (m_cells)
            return m_cells->show_message(too_small_text(m_rows, m_columns), m_rows, m_columns);
        m_encoder.forget();
        write(too_small_message(m_rows, m_columns));
        return;
    }
    Cell const origin = picture_origin(m_rows, m_columns, *rows);
    if (m_cells) {
        m_cells->clear(m_rows, m_columns);
        if (m_picture) m_cells->show(*m_picture, *rows, origin);
        return;
    }
    m_encoder.forget(origin.row, origin.column);
    std::string bytes(k_clear_screen);
    if (m_picture) bytes += m_encoder.encode(*m_picture, *rows);
    write(bytes);
}

void ConsolePlatform::wait_for_input() {
    std::array<HANDLE, 2> const handles = {m_input, m_wake};
    int const idle_ms = m_idle.wait_ms(-1);
    DWORD const woken = MsgWaitForMultipleObjects(
        static_cast<DWORD>(handles.size()), handles.data(), FALSE,
        idle_ms < 0 ? INFINITE : static_cast<DWORD>(idle_ms), QS_ALLINPUT);
    if (woken == WAIT_TIMEOUT) return m_idle.check();
    if (woken == WAIT_OBJECT_0) return read_input();
    if (woken == WAIT_OBJECT_0 + 1) return;  // a control key or the closing, taken in next_key
    if (woken == WAIT_OBJECT_0 + handles.size()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        return;
    }
    throw PlatformExit(ExitStatus::platform_failed,
                       "cannot wait for keys: " + last_error_message());
}

void ConsolePlatform::read_input() {
    std::array<INPUT_RECORD, 64> records{};
    DWORD count = 0;
    if (!ReadConsoleInputW(m_input, records.data(), static_cast<DWORD>(records.size()), &count))
        throw console_gone();
    for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType == KEY_EVENT)
            take_codes(m_translator.translate(records[i].Event.KeyEvent));
        else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT && size_changed())
            redraw_everything();
    }
}

void ConsolePlatform::take_codes(std::string const& codes) {
    if (!codes.empty()) m_idle.key_came();
    for (char const code : codes) {
        unsigned char const key = static_cast<unsigned char>(code);
        if (!m_showing_message) {
            m_keys.push_back(key);
        } else if (quits_too_small_message(key)) {
            throw PlatformExit(ExitStatus::played, "");
        }
    }
}

void ConsolePlatform::write(std::string const& bytes) {
    std::string_view rest = bytes;
    while (!rest.empty()) {
        DWORD written = 0;
        if (!WriteFile(m_output, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
            written == 0)
            throw console_gone();
        rest.remove_prefix(written);
    }
}

void ConsolePlatform::check_closed() const {
    if (m_session.closed()) throw console_gone();
}

}  // namespace runes
