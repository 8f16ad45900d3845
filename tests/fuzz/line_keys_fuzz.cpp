// libFuzzer target for the text mode's line keys: any bytes, split anywhere, must give one key
// per line and the same keys however the reads split them, and a line that starts with a
// printable character other than '<' must give that character. Built and run by `make fuzz`.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/text/line_keys.hpp"

namespace runes {
namespace {

void check(bool condition, char const* what) {
    if (condition) return;
    std::fprintf(stderr, "line keys fuzz: %s\n", what);
    std::abort();
}

std::vector<unsigned char> keys_of(std::span<std::uint8_t const> bytes, std::size_t piece) {
    LineKeys keys;
    std::vector<unsigned char> codes;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        keys.feed(bytes.subspan(at, std::min(piece, bytes.size() - at)));
        while (keys.has_key())
            codes.push_back(keys.take_key());
    }
    keys.end_of_input();
    while (keys.has_key())
        codes.push_back(keys.take_key());
    return codes;
}

}  // namespace
}  // namespace runes

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t const piece = data[0] % 17 + 1;
    std::span<std::uint8_t const> const bytes(data + 1, size - 1);
    std::vector<unsigned char> const whole = runes::keys_of(bytes, bytes.size() + 1);
    runes::check(runes::keys_of(bytes, piece) == whole, "the keys depend on how reads split");

    std::vector<std::span<std::uint8_t const>> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at)
        if (bytes[at] == '\n') {
            lines.push_back(bytes.subspan(start, at - start));
            start = at + 1;
        }
    if (start < bytes.size()) lines.push_back(bytes.subspan(start));
    runes::check(whole.size() == lines.size(), "not one key per line");
    for (std::size_t line = 0; line < lines.size(); ++line) {
        std::uint8_t const first = lines[line].empty() ? '\n' : lines[line][0];
        if (first >= ' ' && first <= '~' && first != '<')
            runes::check(whole[line] == first, "a printable first character is not the key");
        if (lines[line].empty() || (lines[line].size() == 1 && first == '\r'))
            runes::check(whole[line] == 13, "an empty line is not Enter");
    }
    return 0;
}
