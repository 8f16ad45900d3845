// MultiByteToWideChar and back with CP_UTF8; FormatMessageW for the reasons.
#include "platform/windows/wide_text.hpp"

#include <windows.h>

#include <cstdio>

namespace runes {

std::wstring wide_from_utf8(std::string_view text) {
    if (text.empty()) return {};
    int const size = static_cast<int>(text.size());
    int const length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8_from_wide(std::wstring_view text) {
    if (text.empty()) return {};
    int const size = static_cast<int>(text.size());
    int const length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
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
