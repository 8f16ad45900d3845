// The portable UTF-16 conversion for every name; FormatMessageW for the reasons.
#include "platform/windows/wide_text.hpp"

#include <windows.h>

#include <cstdio>

#include "text/path_text.hpp"

namespace runes {

// wchar_t is UTF-16 on Windows, so the portable conversion's characters are the system's.
std::wstring wide_from_utf8(std::string_view text) {
    std::u16string const wide = utf16_from_utf8(text);
    return std::wstring(wide.begin(), wide.end());
}

std::string utf8_from_wide(std::wstring_view text) {
    return utf8_from_utf16(std::u16string(text.begin(), text.end()));
}

std::wstring path_in(std::wstring const& folder, std::wstring_view name) {
    std::wstring path = folder;
    // "C:" is the drive's current folder, which a separator would make its root.
    bool const ends_open =
        path.empty() || path.back() == L'\\' || path.back() == L'/' || path.back() == L':';
    if (!ends_open) path += L'\\';
    return path.append(name);
}

std::string system_message(unsigned long error) {
    wchar_t* buffer = nullptr;
    DWORD const length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message(buffer != nullptr ? buffer : L"", length);
    LocalFree(buffer);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    if (!message.empty()) return utf8_from_wide(message);
    char code[32];
    std::snprintf(code, sizeof code, "error 0x%08lx", error);
    return code;
}

std::string last_error_message() {
    return system_message(GetLastError());
}

}  // namespace runes
