// Key script parsing: each name maps to the one code that wait_key returns for that key.
#include "platform/key_script.hpp"

#include <array>
#include <optional>
#include <string>

namespace runes {
namespace {

// A name, or a run of names that share a stem: Ctrl-A to Ctrl-Z, F1 to F12.
enum class Suffix { none, letters, digits, numbers };

struct KeyName {
    std::string_view stem;
    Suffix suffix;
    unsigned char code;  // the name's code, or the code of the run's first name
    bool counts_up;      // the run's codes count up from `code`: Ctrl-A is 1, Ctrl-B 2 ...
};

// Keys with a character code, then the keys that have none (code 0).
// clang-format off
constexpr std::array k_key_names = {
    KeyName{"lt",         Suffix::none,    60, false},
    KeyName{"Enter",      Suffix::none,    13, false},
    KeyName{"Esc",        Suffix::none,    27, false},
    KeyName{"Tab",        Suffix::none,     9, false},
    KeyName{"Backspace",  Suffix::none,     8, false},
    KeyName{"Space",      Suffix::none,    32, false},
    KeyName{"Ctrl-",      Suffix::letters,  1, true},
    KeyName{"Up",         Suffix::none,     0, false},
    KeyName{"Down",       Suffix::none,     0, false},
    KeyName{"Left",       Suffix::none,     0, false},
    KeyName{"Right",      Suffix::none,     0, false},
    KeyName{"Home",       Suffix::none,     0, false},
    KeyName{"End",        Suffix::none,     0, false},
    KeyName{"PgUp",       Suffix::none,     0, false},
    KeyName{"PgDn",       Suffix::none,     0, false},
    KeyName{"Ins",        Suffix::none,     0, false},
    KeyName{"Del",        Suffix::none,     0, false},
    KeyName{"F",          Suffix::numbers,  0, false},
    KeyName{"Alt-",       Suffix::letters,  0, false},
    KeyName{"Alt-",       Suffix::digits,   0, false},
    KeyName{"Ctrl-Break", Suffix::none,     0, false},
};
// clang-format on

struct SuffixRange {
    std::string_view first;
    std::string_view last;
};

SuffixRange range_of(Suffix suffix) {
    switch (suffix) {
        case Suffix::letters:
            return {"A", "Z"};
        case Suffix::digits:
            return {"0", "9"};
        case Suffix::numbers:
            return {"1", "12"};
        case Suffix::none:
            break;
    }
    return {"", ""};
}

// Which member of the run the suffix names, counted from 0; nullopt when it names none.
std::optional<int> suffix_index(Suffix suffix, std::string_view text) {
    bool const one_char = text.size() == 1;
    switch (suffix) {
        case Suffix::none:
            return text.empty() ? std::optional(0) : std::nullopt;
        case Suffix::letters:
            if (one_char && text[0] >= 'A' && text[0] <= 'Z') return text[0] - 'A';
            return std::nullopt;
        case Suffix::digits:
            if (one_char && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
            return std::nullopt;
        case Suffix::numbers:
            for (int n = 1; n <= 12; ++n)
                if (text == std::to_string(n)) return n - 1;
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<unsigned char> code_of(std::string_view name) {
    for (KeyName const& key : k_key_names) {
        if (!name.starts_with(key.stem)) continue;
        std::optional<int> const index = suffix_index(key.suffix, name.substr(key.stem.size()));
        if (index) return static_cast<unsigned char>(key.code + (key.counts_up ? *index : 0));
    }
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

std::vector<std::string> key_name_list() {
    std::vector<std::string> names;
    for (KeyName const& key : k_key_names) {
        std::string const stem(key.stem);
        if (key.suffix == Suffix::none) {
            names.push_back("<" + stem + ">");
            continue;
        }
        SuffixRange const range = range_of(key.suffix);
        names.push_back("<" + stem + std::string(range.first) + ">..<" + stem +
                        std::string(range.last) + ">");
    }
    return names;
}

}  // namespace runes
