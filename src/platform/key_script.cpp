// Key script parsing: each name maps to the one code that wait_key returns for that key.
#include "platform/key_script.hpp"

#include <array>
#include <optional>
#include <string>

namespace runes {
namespace {

struct KeyName {
    std::string_view name;
    unsigned char code;
};

// Keys with a character code, then the keys that have none (code 0).
// clang-format off
constexpr std::array<KeyName, 29> k_named_keys = {{
    {"lt", 60}, {"Enter", 13}, {"Esc", 27}, {"Tab", 9}, {"Backspace", 8}, {"Space", 32},
    {"Up", 0}, {"Down", 0}, {"Left", 0}, {"Right", 0}, {"Home", 0}, {"End", 0},
    {"PgUp", 0}, {"PgDn", 0}, {"Ins", 0}, {"Del", 0}, {"Ctrl-Break", 0},
    {"F1", 0}, {"F2", 0}, {"F3", 0}, {"F4", 0}, {"F5", 0}, {"F6", 0},
    {"F7", 0}, {"F8", 0}, {"F9", 0}, {"F10", 0}, {"F11", 0}, {"F12", 0},
}};
// clang-format on

bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<unsigned char> code_of(std::string_view name) {
    for (KeyName const& key : k_named_keys)
        if (key.name == name) return key.code;
    if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && is_upper(name[5]))
        return static_cast<unsigned char>(name[5] - 'A' + 1);
    if (name.size() == 5 && name.substr(0, 4) == "Alt-" && (is_upper(name[4]) || is_digit(name[4])))
        return static_cast<unsigned char>(0);
    return std::nullopt;
}

std::string quoted(std::string_view token) {
    return "'" + std::string(token) + "'";
}

}  // namespace

std::vector<unsigned char> parse_key_script(std::string_view script) {
    std::vector<unsigned char> keys;
    keys.reserve(script.size());
    for (std::size_t at = 0; at < script.size(); ++at) {
        char const c = script[at];
        if (c != '<') {
            if (c < 32 || c > 126)
                throw KeyScriptError("key script: character code " +
                                     std::to_string(static_cast<unsigned char>(c)) +
                                     " at position " + std::to_string(at + 1) +
                                     " is not a printable key; use a <Name>");
            keys.push_back(static_cast<unsigned char>(c));
            continue;
        }
        std::size_t const close = script.find('>', at + 1);
        std::size_t const next_open = script.find('<', at + 1);
        if (close == std::string_view::npos || next_open < close)
            throw KeyScriptError("key script: unclosed key name " +
                                 quoted(script.substr(at, std::min(close, next_open) - at)) +
                                 " (write <lt> for a '<' key)");
        std::string_view const token = script.substr(at, close - at + 1);
        std::optional<unsigned char> const code = code_of(token.substr(1, token.size() - 2));
        if (!code) throw KeyScriptError("key script: unknown key name " + quoted(token));
        keys.push_back(*code);
        at = close;
    }
    return keys;
}

}  // namespace runes
