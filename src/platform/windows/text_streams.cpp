// The console's line input is cooked by the console itself; until a key is pressed the wait is
// the handle's, so the idle exit can end it, and events that are no key are taken away unread.
#include "platform/windows/text_streams.hpp"

#include <windows.h>

#include <algorithm>
#include <array>

#include "display/platform.hpp"
#include "platform/windows/wide_text.hpp"

namespace runes {
namespace {

constexpr DWORD k_line_modes = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
// How often a pipe is looked at while an idle exit waits: a pipe cannot be waited on.
constexpr DWORD k_pipe_look_ms = 50;

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// A key pressed down waits among the console's events; anything else before it is taken away.
bool key_waiting(HANDLE input) {
    for (;;) {
        INPUT_RECORD record{};
        DWORD count = 0;
        if (!PeekConsoleInputW(input, &record, 1, &count) || count == 0) return false;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return true;
        ReadConsoleInputW(input, &record, 1, &count);
    }
}

}  // namespace

WindowsTextStreams::WindowsTextStreams()
    : m_input(GetStdHandle(STD_INPUT_HANDLE)),
      m_output(GetStdHandle(STD_OUTPUT_HANDLE)),
      m_console(is_console(m_input)) {
    DWORD mode = 0;
    // The console session gives the modes back when the run ends.
    if (m_console && GetConsoleMode(m_input, &mode)) SetConsoleMode(m_input, mode | k_line_modes);
}

TextStreams::Outcome WindowsTextStreams::read(std::string& bytes, int timeout_ms) {
    return m_console ? read_console(bytes, timeout_ms) : read_pipe_or_file(bytes, timeout_ms);
}

TextStreams::Outcome WindowsTextStreams::read_console(std::string& bytes, int timeout_ms) {
    DWORD const wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    if (WaitForSingleObject(m_input, wait) != WAIT_OBJECT_0 || !key_waiting(m_input))
        return Outcome::nothing_yet;
    std::array<wchar_t, 1024> line{};
    DWORD count = 0;
    if (!ReadConsoleW(m_input, line.data(), static_cast<DWORD>(line.size()), &count, nullptr))
        return Outcome::ended;  // the console is gone
    // Ctrl+Z and Return ends the input, as it does for every console program.
    std::wstring_view typed(line.data(), count);
    if (typed.starts_with(L"\x1a")) return Outcome::ended;
    bytes += utf8_from_wide(typed);
    return Outcome::bytes;
}

TextStreams::Outcome WindowsTextStreams::read_pipe_or_file(std::string& bytes, int timeout_ms) {
    DWORD waiting = 0;
    bool const pipe = PeekNamedPipe(m_input, nullptr, 0, nullptr, &waiting, nullptr) != 0;
    if (pipe && waiting == 0 && timeout_ms >= 0) {
        Sleep(std::min<DWORD>(k_pipe_look_ms, static_cast<DWORD>(timeout_ms)));
        return Outcome::nothing_yet;
    }
    std::array<char, 4096> buffer{};
    DWORD count = 0;
    if (!ReadFile(m_input, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) ||
        count == 0)
        return Outcome::ended;  // the end of a file, or a pipe whose writer has gone
    bytes.append(buffer.data(), count);
    return Outcome::bytes;
}

void WindowsTextStreams::write(std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        DWORD const piece = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20));
        if (!WriteFile(m_output, text.data(), piece, &written, nullptr) || written == 0)
            throw PlatformExit(ExitStatus::platform_failed,
                               "cannot write to standard output: " + last_error_message() +
                                   "; the game ends");
        text.remove_prefix(written);
    }
}

}  // namespace runes
