// runes.exe started as the desktop starts it, with no console: its help opens in a window that
// fits the screen, with the whole help in it, and closing that window ends the program with 0.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "programs.hpp"

namespace runes {
namespace {

struct Found {
    DWORD process;
    HWND window = nullptr;
};

BOOL CALLBACK find_visible_window(HWND window, LPARAM l) {
    Found& found = *reinterpret_cast<Found*>(l);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != found.process || !IsWindowVisible(window)) return TRUE;
    found.window = window;
    return FALSE;
}

HWND wait_for_window(DWORD process) {
    Found found{process};
    for (int tries = 0; tries < 300 && found.window == nullptr; ++tries) {
        Sleep(100);
        EnumWindows(find_visible_window, reinterpret_cast<LPARAM>(&found));
    }
    return found.window;
}

// What another process's control holds, asked of it as a screen reader asks.
std::wstring text_of(HWND control) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &got);
    text.resize(got);
    return text;
}

// The text of the window's longest child, where a long text is shown.
std::wstring text_in(HWND window) {
    std::wstring longest;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        if (std::wstring const text = text_of(child); text.size() > longest.size()) longest = text;
    return longest;
}

TEST(HelpWindow, WithoutAConsoleTheHelpFitsTheScreenAndClosingItEndsTheProgram) {
    ASSERT_EQ(programs().size(), 2u) << "RUNES_PROGRAMS names runes.exe and runes.com";
    HANDLE const program = start_without_console(programs()[0], L"--help");
    ASSERT_NE(program, nullptr);
    HWND const window = wait_for_window(GetProcessId(program));
    DWORD ended = 0;
    GetExitCodeProcess(program, &ended);
    ASSERT_NE(window, nullptr) << "no window came; the program's status: " << ended;
    RECT place{};
    GetWindowRect(window, &place);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT const& work = monitor.rcWork;
    EXPECT_TRUE(place.left >= work.left && place.top >= work.top && place.right <= work.right &&
                place.bottom <= work.bottom)
        << "the window (" << place.left << ", " << place.top << ") - (" << place.right << ", "
        << place.bottom << ") leaves the screen's usable area (" << work.right << " x "
        << work.bottom << ")";
    std::wstring const text = text_in(window);
    EXPECT_EQ(text.rfind(L"Usage: runes", 0), 0u) << "the help is not in the window";
    EXPECT_NE(text.find(L"closed or the terminal restored first"), std::wstring::npos)
        << "the help is cut short";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(program, 10000), WAIT_OBJECT_0) << "the program did not end";
    DWORD status = 1;
    GetExitCodeProcess(program, &status);
    EXPECT_EQ(status, 0u);
    TerminateProcess(program, 1);
    CloseHandle(program);
}

}  // namespace
}  // namespace runes
