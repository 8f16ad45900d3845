// The programs under test, as CTest names them in RUNES_PROGRAMS (runes.exe, then runes.com,
// separated by ';'); and one of them run as the desktop starts it, with no console.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/windows/wide_text.hpp"

namespace runes {

inline std::vector<std::string> programs() {
    std::vector<std::string> names;
    std::string listed =
        std::getenv("RUNES_PROGRAMS") != nullptr ? std::getenv("RUNES_PROGRAMS") : "";
    for (std::size_t start = 0; start < listed.size();) {
        std::size_t const end = std::min(listed.find(';', start), listed.size());
        names.push_back(listed.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Started with no standard handles and no console, as Explorer starts a program; the process,
// to be waited for and closed by the caller, or null.
inline HANDLE start_without_console(std::string const& program, std::wstring const& arguments) {
    std::wstring line = L"\"" + wide_from_utf8(program) + L"\" " + arguments;
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &start, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

struct Ended {
    DWORD status;
    std::string error_output;
};

// Run to its end with `arguments` as its command line's rest, nothing on standard input. Its
// standard error goes through a file, as what it starts (Wine's desktop) may hold a pipe open.
inline Ended run_program(std::string const& program, std::wstring const& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    wchar_t folder[MAX_PATH];
    wchar_t name[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"run", 0, name);
    HANDLE const error =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    HANDLE const nothing =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr);
    std::wstring line = L"\"" + wide_from_utf8(program) + L"\" " + arguments;
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nothing;
    start.hStdOutput = nothing;
    start.hStdError = error;
    PROCESS_INFORMATION process{};
    Ended ended{1, "cannot start " + program};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &ended.status);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        ended.error_output.clear();
        SetFilePointer(error, 0, nullptr, FILE_BEGIN);
        char piece[4096];
        for (DWORD got = 0; ReadFile(error, piece, sizeof piece, &got, nullptr) && got > 0;)
            ended.error_output.append(piece, got);
    }
    CloseHandle(error);
    CloseHandle(nothing);
    return ended;
}

}  // namespace runes
