// CommandLineToArgvW splits the line as the C runtime does, quotes and backslashes included.
#include "platform/windows/command_line.hpp"

#include <windows.h>

#include <shellapi.h>

#include "platform/windows/wide_text.hpp"

namespace runes {

std::vector<std::string> utf8_arguments() {
    int count = 0;
    wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i)
        arguments.push_back(utf8_from_wide(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool has_standard_error() {
    HANDLE const error = GetStdHandle(STD_ERROR_HANDLE);
    return error != nullptr && error != INVALID_HANDLE_VALUE;
}

void show_error_box(std::string_view text) {
    MessageBoxW(nullptr, wide_from_utf8(text).c_str(), L"Rune Orvex", MB_OK | MB_ICONERROR);
}

}  // namespace runes
