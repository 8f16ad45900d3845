// Test helper: the game in the console, closed from the outside. After a second a thread of its
// own tells the session what the system tells it when the console window is closed; the game
// must then end as a closed terminal ends on Linux: one line, status 1. Run under Wine in tmux by
// tests/e2e/windows/console_in_tmux.sh, since Wine cannot close a console window itself.
#include <windows.h>

#include <thread>

#include "display/console.hpp"
#include "platform/windows/console_platform.hpp"
#include "platform/windows/console_session.hpp"
#include "platform/windows/system_clock.hpp"
#include "shell/program.hpp"
#include "text/printable.hpp"

int main() {
    runes::ConsoleSession session;
    std::thread([&session] {
        Sleep(1000);
        session.handle(CTRL_CLOSE_EVENT);
    }).detach();
    int status = runes::exit_code(runes::ExitStatus::played);
    try {
        runes::ConsolePlatform platform(runes::windows_clock(), session);
        runes::Console console(platform);
        runes::Program program(console);
        program.run();
    } catch (runes::PlatformExit const& exit) {
        runes::report(exit.what());
        status = exit.exit_status();
    }
    return status;
}
