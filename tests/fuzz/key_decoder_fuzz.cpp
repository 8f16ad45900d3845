// libFuzzer target for the key decoder: arbitrary bytes and pauses must never crash it, hold it
// in a sequence past a pause or give more codes than bytes; known keys and reports, however split
// across reads, must come back as their codes (a report as none); and the answers to the
// questions of the start are taken from any bytes without harm. Built and run by `make fuzz`
// (clang only).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/terminal_traits.hpp"

namespace runes {
namespace {

void check(bool condition, char const* what) {
    if (condition) return;
    std::fprintf(stderr, "key decoder fuzz: %s\n", what);
    std::abort();
}

struct KnownKey {
    std::string_view bytes;
    std::vector<int> codes;
    bool needs_pause;  // the key is only told from a longer one by the pause after it
    bool utf8_only = false;  // bytes above ASCII that mean other characters on a Latin-1 terminal
};

std::vector<KnownKey> const& known_keys() {
    static std::vector<KnownKey> const keys = {
        {"a", {'a'}, false},
        {"Z", {'Z'}, false},
        {"7", {'7'}, false},
        {" ", {' '}, false},
        {"[", {'['}, false},
        {"O", {'O'}, false},
        {"~", {'~'}, false},
        {"\r", {13}, false},
        {"\x7f", {8}, false},
        {"\x08", {8}, false},
        {"\x03", {3}, false},
        {"\x1a", {26}, false},
        {"\t", {9}, false},
        {"\x1b[A", {0}, false},
        {"\x1bOB", {0}, false},
        {"\x1b[H", {0}, false},
        {"\x1bOF", {0}, false},
        {"\x1b[1~", {0}, false},
        {"\x1b[4~", {0}, false},
        {"\x1b[2~", {0}, false},
        {"\x1b[6~", {0}, false},
        {"\x1bOP", {0}, false},
        {"\x1b[15~", {0}, false},
        {"\x1b[24~", {0}, false},
        {"\x1b[1;5A", {0}, false},
        {"\x1b[15;2~", {0}, false},
        {"\x1b[[A", {0}, false},
        {"\x1b[[E", {0}, false},
        {"\x1bx", {0}, false},
        {"\x1b\r", {0}, false},
        {"\xc3\xa9", {0x82}, false, true},
        {"\xe2\x96\x91", {0xb0}, false, true},
        {"\xe2\x82\xac", {0}, false, true},
        {"\xc3\xb8", {0}, false, true},
        {"\xf0\x9f\x98\x80", {0}, false, true},
        {"\xa9", {0}, false, true},
        {"\xe9", {0}, true, true},
        {"\x9b\x37\x7e", {0}, false},
        {"\x9b\x31;5A", {0}, false},
        {"\x8fP", {0}, false},
        {"\x1b]11;rgb:aaaa/aaaa/aaaa\x07", {}, false},
        {"\x1b]10;rgb:0/0/0\x1b\\", {}, false},
        {"\x1bP>|XTerm(379)\x1b\\", {}, false},
        {"\x1b[?62;22c", {}, false},
        {"\x1b[M !!", {}, false},
        {"\x1b[<0;3;4M", {}, false},
        {"\x1b", {27}, true},
        {"\x1b[", {0}, true},
        {"\x1bO", {0}, true},
    };
    return keys;
}

// Each byte picks a known key (low six bits) and may end the current read first (top bit).
void round_trip(std::uint8_t const* data, std::size_t size, InputEncoding encoding) {
    KeyDecoder decoder(encoding);
    std::vector<int> expected;
    std::vector<int> decoded;
    std::vector<std::uint8_t> read;
    auto flush = [&] {
        decoder.feed(read);
        read.clear();
        while (decoder.has_key())
            decoded.push_back(decoder.take_key());
    };
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] & 0x80) flush();
        KnownKey const& key = known_keys()[(data[i] & 0x3F) % known_keys().size()];
        if (encoding == InputEncoding::latin1 && key.utf8_only) continue;
        read.insert(read.end(), key.bytes.begin(), key.bytes.end());
        expected.insert(expected.end(), key.codes.begin(), key.codes.end());
        if (key.needs_pause) {
            flush();
            decoder.time_passed();
        }
    }
    flush();
    check(!decoder.awaiting_more(), "known keys left bytes pending");
    check(decoded == expected, "known keys did not come back as their codes");
}

// Any bytes as a terminal's answers to the questions of the start: answers are only taken out,
// so what is left is the bytes that came, in their order, less some.
void answers(std::uint8_t const* data, std::size_t size) {
    std::string_view const came(reinterpret_cast<char const*>(data), size);
    std::string bytes(came);
    take_answers(bytes);
    std::size_t at = 0;
    for (char const byte : bytes) {
        at = came.find(byte, at);
        check(at != std::string_view::npos, "taking the answers added or moved bytes");
        ++at;
    }
}

// Any bytes; 0xFE stands for a pause longer than the Esc timeout.
void garbage(std::uint8_t const* data, std::size_t size, InputEncoding encoding) {
    KeyDecoder decoder(encoding);
    std::size_t inputs = 0;
    std::size_t codes = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFE) {
            decoder.time_passed();
            check(!decoder.awaiting_more(), "still inside a key after a pause");
        } else {
            decoder.feed(data[i]);
            ++inputs;
        }
        while (decoder.has_key()) {
            decoder.take_key();
            ++codes;
        }
        check(codes <= inputs, "more codes than bytes");
    }
}

}  // namespace
}  // namespace runes

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) return 0;
    using runes::InputEncoding;
    InputEncoding const encoding = (data[0] & 1) ? InputEncoding::latin1 : InputEncoding::utf8;
    if (data[0] & 4)
        runes::answers(data + 1, size - 1);
    else if (data[0] & 2)
        runes::round_trip(data + 1, size - 1, encoding);
    else
        runes::garbage(data + 1, size - 1, encoding);
    return 0;
}
