// The console's control handler runs on a thread of its own that the system starts for each
// event. Closing the console, logoff and shutdown give it a few seconds before the process is
// ended: it gives the console back at once, then lets the game unwind and end with status 1.
#include "platform/windows/console_session.hpp"

#include <windows.h>

#include <atomic>
#include <cassert>

#include "text/key_codes.hpp"

namespace runes {
namespace {

// One of the Windows side's two mutable globals (the headless run's SnapshotEnding has the
// other): a console control handler gets no argument but the event, so the session it serves
// must be reachable from a global. Set while a session exists.
std::atomic<ConsoleSession*> g_console_session{nullptr};

BOOL WINAPI on_console_event(DWORD control_event) {
    ConsoleSession* const session = g_console_session.load();
    return session != nullptr && session->handle(control_event) ? TRUE : FALSE;
}

// How long the closing waits for the game to unwind; the system ends the process after 5 s.
constexpr DWORD k_closing_patience_ms = 4000;

}  // namespace

ConsoleSession::ConsoleSession() {
    HANDLE const input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE const output = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE const error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    bool const input_known = GetConsoleMode(input, &input_mode) != 0;
    bool const output_known = GetConsoleMode(output, &output_mode) != 0;
    DWORD error_mode = 0;
    if (!input_known && !output_known && !GetConsoleMode(error, &error_mode)) return;
    m_saved = Saved{input_mode,           output_mode, GetConsoleCP(),
                    GetConsoleOutputCP(), input_known, output_known};
    // Error lines and the cast's text are UTF-8; so is what the console shows of the game.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    assert(g_console_session.load() == nullptr && "one console session at a time");
    g_console_session.store(this);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

ConsoleSession::~ConsoleSession() {
    if (!m_saved) return;
    restore();
    SetConsoleCtrlHandler(on_console_event, FALSE);
    g_console_session.store(nullptr);
    std::lock_guard lock(m_mutex);
    if (m_game_done == nullptr) return;
    // After a closing the handler's thread waits on the event: main returns next, and the
    // process ends with it.
    SetEvent(m_game_done);
    if (!m_closed) CloseHandle(m_game_done);
}

void ConsoleSession::restore() {
    if (!m_saved) return;
    restore_modes();
    SetConsoleCP(m_saved->input_code_page);
    SetConsoleOutputCP(m_saved->output_code_page);
}

void ConsoleSession::restore_modes() {
    if (!m_saved) return;
    if (m_saved->input_mode_known)
        SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), m_saved->input_mode);
    if (m_saved->output_mode_known)
        SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), m_saved->output_mode);
}

void ConsoleSession::start_playing(void* event) {
    std::lock_guard lock(m_mutex);
    m_event = event;
    if (m_game_done == nullptr) m_game_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

void ConsoleSession::stop_playing() {
    std::lock_guard lock(m_mutex);
    m_event = nullptr;
    m_keys.clear();
}

std::optional<unsigned char> ConsoleSession::take_control_key() {
    std::lock_guard lock(m_mutex);
    if (m_keys.empty()) return std::nullopt;
    unsigned char const key = m_keys.front();
    m_keys.pop_front();
    return key;
}

bool ConsoleSession::closed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

bool ConsoleSession::handle(unsigned long control_event) {
    bool const ending = control_event == CTRL_CLOSE_EVENT || control_event == CTRL_LOGOFF_EVENT ||
                        control_event == CTRL_SHUTDOWN_EVENT;
    bool playing = false;
    {
        std::lock_guard lock(m_mutex);
        playing = m_event != nullptr;
        if (playing && !ending) {
            // Ctrl+C is a key like any other; Ctrl+Break has no character.
            m_keys.push_back(control_event == CTRL_C_EVENT ? ctrl_letter_key('C' - 'A')
                                                           : k_key_none);
            SetEvent(m_event);
            return true;
        }
        if (playing) {
            m_closed = true;
            SetEvent(m_event);
        }
    }
    restore();
    if (playing) wait_for_the_game_to_end();
    return false;  // the system's own handling: the run ends
}

// The game unwinds on its own thread, says its one line and returns from main, which ends the
// process; should it not manage in time, the process ends here with the same status.
void ConsoleSession::wait_for_the_game_to_end() {
    HANDLE done = nullptr;
    {
        std::lock_guard lock(m_mutex);
        done = m_game_done;
    }
    if (done == nullptr || WaitForSingleObject(done, k_closing_patience_ms) != WAIT_OBJECT_0)
        ExitProcess(1);
    Sleep(INFINITE);  // main's return ends the process, this thread with it
}

}  // namespace runes
