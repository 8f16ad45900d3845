// Escaping for message lines.
#include "shell/quoted.hpp"

namespace runes {

std::string in_quotes(std::string_view text) {
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string out = "'";
    for (char const c : text) {
        auto const byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            out += "\\x";
            out += k_hex[byte >> 4];
            out += k_hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace runes
