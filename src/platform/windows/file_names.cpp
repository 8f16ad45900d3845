// Device names are compared as the system compares them: up to the first dot, without trailing
// blanks, whatever the case. Trailing blanks and dots are what Win32 takes off every part of a
// path before the file system sees it.
#include "platform/windows/file_names.hpp"

#include <algorithm>
#include <array>
#include <cwctype>
#include <string>
#include <string_view>

#include "platform/windows/wide_text.hpp"
#include "text/path_text.hpp"
#include "text/printable.hpp"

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

bool names_a_device(std::wstring_view path) {
    if (path.starts_with(L"\\\\.\\") || path.starts_with(L"//./")) return true;
    std::wstring_view last = path.substr(path.find_last_of(L"\\/") + 1);
    if (last.size() == path.size() && last.size() >= 2 && last[1] == L':')
        last.remove_prefix(2);  // "c:con" is CON too
    std::wstring name = upper(last);
    name = name.substr(0, name.find_first_of(L".:"));
    while (!name.empty() && (name.back() == L' ' || name.back() == L'.'))
        name.pop_back();
    return is_device_stem(name);
}

std::string unfit_name(std::string_view name, NameUse use) {
    if (!is_well_formed_utf8(name))
        return "it holds a lone UTF-16 surrogate, which the name would lose";
    if (names_a_device(wide_from_utf8(name)))
        return use == NameUse::file ? "it is a device name, not a file"
                                    : "it is a device name, not a folder";
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t const end = std::min(name.find_first_of("\\/", start), name.size());
        std::string_view const part = name.substr(start, end - start);
        bool const dropped = !part.empty() && part != "." && part != ".." &&
                             (part.back() == ' ' || part.back() == '.');
        if (dropped && end == name.size())
            return "it ends in a blank or a dot, which Windows would drop";
        if (dropped)
            return "its folder " + quote(part) +
                   " ends in a blank or a dot, which Windows would drop";
        start = end + 1;
    }
    return {};
}

}  // namespace runes
