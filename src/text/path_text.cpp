// A path's own string is UTF-16 on Windows and bytes elsewhere. The conversion is done here with
// the one UTF-8 decoder and encoder rather than by the standard library's, which would bring
// the whole of its locale machinery into the Windows programs.
#include "text/path_text.hpp"

#include <cstdint>
#include <system_error>

#include "text/time_text.hpp"
#include "text/utf8.hpp"

namespace runes {
namespace {

constexpr char32_t k_replacement = 0xFFFD;

[[maybe_unused]] std::wstring utf16_from_utf8(std::string_view text) {
    std::wstring wide;
    Utf8Decoder decoder;
    auto put = [&wide](char32_t c) {
        if (c < 0x10000) {
            wide.push_back(static_cast<wchar_t>(c));
            return;
        }
        wide.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
        wide.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        Utf8Decoder::Step const step = decoder.feed(static_cast<std::uint8_t>(text[at]));
        if (step.outcome == Utf8Decoder::Outcome::character) put(step.character);
        if (step.outcome == Utf8Decoder::Outcome::malformed) put(k_replacement);
        if (step.outcome == Utf8Decoder::Outcome::malformed_reread) {
            put(k_replacement);
            --at;
        }
    }
    if (decoder.pending()) put(k_replacement);
    return wide;
}

[[maybe_unused]] std::string utf8_from_utf16(std::wstring_view text) {
    std::string utf8;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t c = static_cast<char32_t>(text[at]);
        bool const high = c >= 0xD800 && c < 0xDC00;
        if (high && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[++at]) - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = k_replacement;  // half a pair
        append_utf8(utf8, c);
    }
    return utf8;
}

// The path's own string from UTF-8, chosen by the kind of character paths are made of.
[[maybe_unused]] std::string native_string(std::string_view text, char) {
    return std::string(text);
}
[[maybe_unused]] std::wstring native_string(std::string_view text, wchar_t) {
    return utf16_from_utf8(text);
}

[[maybe_unused]] std::string utf8_of_native(std::string const& native) {
    return native;
}
[[maybe_unused]] std::string utf8_of_native(std::wstring const& native) {
    return utf8_from_utf16(native);
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(native_string(text, std::filesystem::path::value_type{}));
}

std::string utf8_of_path(std::filesystem::path const& path) {
    return utf8_of_native(path.native());
}

std::filesystem::path free_picture_path(std::filesystem::path const& folder,
                                        LocalDateTime const& when) {
    std::filesystem::path path = folder / path_from_utf8(picture_name_at(when, 1));
    std::error_code error;
    for (int n = 2; std::filesystem::exists(path, error) && n < 1000; ++n)
        path = folder / path_from_utf8(picture_name_at(when, n));
    return path;
}

}  // namespace runes
