// libFuzzer target for the key script parser: any bytes must give keys or one printable error
// line, never more keys than bytes; keys written back as a script must parse to the same keys;
// the same bytes read in pieces, as from a file, must give the same keys. Run by `make fuzz`.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/key_script.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

using Codes = std::vector<unsigned char>;

void check(bool condition, char const* what) {
    if (condition) return;
    std::fprintf(stderr, "key script fuzz: %s\n", what);
    std::abort();
}

void check_message(std::string const& message) {
    check(message.size() <= 2 * k_message_limit, "an error message is too long");
    for (char const c : message) {
        auto const byte = static_cast<unsigned char>(c);
        check(byte >= 0x20 && byte != 0x7F, "an error message holds a control character");
    }
}

// The script read in pieces of `piece_size` bytes with line ends ignored; nullopt on a mistake.
std::optional<Codes> parse_in_pieces(std::string_view script, std::size_t piece_size) {
    std::size_t at = 0;
    KeyScriptParser parser(
        [&] {
            std::string_view const piece = script.substr(at, piece_size);
            at += piece.size();
            return piece;
        },
        "fuzz", LineEnds::ignored);
    Codes codes;
    try {
        while (std::optional<unsigned char> const code = parser.next_key())
            codes.push_back(*code);
    } catch (KeyScriptError const& error) {
        check_message(error.what());
        return std::nullopt;
    }
    return codes;
}

void round_trip(std::string_view script) {
    Codes codes;
    try {
        codes = parse_key_script(script);
    } catch (KeyScriptError const& error) {
        check_message(error.what());
        return;
    }
    check(codes.size() <= script.size(), "more keys than bytes");
    std::optional<std::string> const written = write_key_script(codes);
    check(written.has_value(), "a parsed key has no name to write it with");
    check(parse_key_script(*written) == codes, "the written script gives other keys");
}

// Line ends are no keys in a file, and where the pieces end changes nothing.
void pieces(std::string_view script, std::size_t piece_size) {
    std::optional<Codes> const whole = parse_in_pieces(script, script.size() + 1);
    std::optional<Codes> const in_pieces = parse_in_pieces(script, piece_size);
    check(whole == in_pieces, "reading in pieces changed the keys");
}

}  // namespace
}  // namespace runes

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view const script(reinterpret_cast<char const*>(data + 1), size - 1);
    runes::round_trip(script);
    runes::pieces(script, 1 + data[0] % 16);
    return 0;
}
