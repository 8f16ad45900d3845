// The reserved names of Win32 file names, compared as the system compares them: up to the first
// dot, without trailing blanks, whatever the case.
#include "platform/windows/device_names.hpp"

#include <algorithm>
#include <array>
#include <cwctype>
#include <string>
#include <string_view>

namespace runes {
namespace {

constexpr std::array<std::wstring_view, 6> k_devices = {L"CON", L"PRN",    L"AUX",
                                                        L"NUL", L"CONIN$", L"CONOUT$"};
// COM and LPT with a digit 0-9 or a superscript one, two or three.
constexpr std::array<std::wstring_view, 2> k_numbered_devices = {L"COM", L"LPT"};
constexpr std::wstring_view k_port_numbers = L"0123456789\u00b9\u00b2\u00b3";

std::wstring upper(std::wstring_view text) {
    std::wstring result(text);
    for (wchar_t& c : result)
        c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
    return result;
}

bool is_device_stem(std::wstring_view stem) {
    if (std::find(k_devices.begin(), k_devices.end(), stem) != k_devices.end()) return true;
    if (stem.size() != 4 || k_port_numbers.find(stem[3]) == std::wstring_view::npos) return false;
    return std::find(k_numbered_devices.begin(), k_numbered_devices.end(), stem.substr(0, 3)) !=
           k_numbered_devices.end();
}

}  // namespace

bool names_a_device(std::filesystem::path const& path) {
    std::wstring const& text = path.native();
    if (text.starts_with(L"\\\\.\\") || text.starts_with(L"//./")) return true;
    std::wstring name = upper(path.filename().native());
    name = name.substr(0, name.find_first_of(L".:"));
    while (!name.empty() && (name.back() == L' ' || name.back() == L'.'))
        name.pop_back();
    return is_device_stem(name);
}

}  // namespace runes
