// Key script parsing and writing: each name maps to the one code that wait_key returns for that
// key, and the writer takes its names from the same table.
#include "text/key_script.hpp"

#include <array>
#include <string>

#include "text/key_codes.hpp"
#include "text/printable.hpp"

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
    KeyName{"lt",         Suffix::none,    '<',             false},
    KeyName{"Enter",      Suffix::none,    k_key_enter,     false},
    KeyName{"Esc",        Suffix::none,    k_key_escape,    false},
    KeyName{"Tab",        Suffix::none,    k_key_tab,       false},
    KeyName{"Backspace",  Suffix::none,    k_key_backspace, false},
    KeyName{"Space",      Suffix::none,    ' ',             false},
    KeyName{"Ctrl-",      Suffix::letters, k_key_ctrl_a,    true},
    KeyName{"Up",         Suffix::none,    k_key_none,      false},
    KeyName{"Down",       Suffix::none,    k_key_none,      false},
    KeyName{"Left",       Suffix::none,    k_key_none,      false},
    KeyName{"Right",      Suffix::none,    k_key_none,      false},
    KeyName{"Home",       Suffix::none,    k_key_none,      false},
    KeyName{"End",        Suffix::none,    k_key_none,      false},
    KeyName{"PgUp",       Suffix::none,    k_key_none,      false},
    KeyName{"PgDn",       Suffix::none,    k_key_none,      false},
    KeyName{"Ins",        Suffix::none,    k_key_none,      false},
    KeyName{"Del",        Suffix::none,    k_key_none,      false},
    KeyName{"F",          Suffix::numbers, k_key_none,      false},
    KeyName{"Alt-",       Suffix::letters, k_key_none,      false},
    KeyName{"Alt-",       Suffix::digits,  k_key_none,      false},
    KeyName{"Ctrl-Break", Suffix::none,    k_key_none,      false},
};
// clang-format on

// Longer than any name, so a cut name is never taken for a known one.
constexpr std::size_t k_longest_kept_name = k_quote_limit + 4;

int run_length(Suffix suffix) {
    switch (suffix) {
        case Suffix::none:
            return 1;
        case Suffix::letters:
            return 26;
        case Suffix::digits:
            return 10;
        case Suffix::numbers:
            return 12;
    }
    return 1;
}

// How the run's member `index` (from 0) is spelt after the stem.
std::string suffix_text(Suffix suffix, int index) {
    switch (suffix) {
        case Suffix::none:
            return "";
        case Suffix::letters:
            return std::string(1, static_cast<char>('A' + index));
        case Suffix::digits:
            return std::string(1, static_cast<char>('0' + index));
        case Suffix::numbers:
            return std::to_string(index + 1);
    }
    return "";
}

std::optional<unsigned char> code_of(std::string_view name) {
    for (KeyName const& key : k_key_names) {
        if (!name.starts_with(key.stem)) continue;
        std::string_view const suffix = name.substr(key.stem.size());
        for (int index = 0; index < run_length(key.suffix); ++index)
            if (suffix == suffix_text(key.suffix, index))
                return static_cast<unsigned char>(key.code + (key.counts_up ? index : 0));
    }
    return std::nullopt;
}

// The table's first name for the code, "<Enter>" for 13; nullopt when it has none.
std::optional<std::string> name_of(unsigned char code) {
    for (KeyName const& key : k_key_names) {
        int const index = key.counts_up ? code - key.code : (code == key.code ? 0 : -1);
        if (index >= 0 && index < run_length(key.suffix))
            return "<" + std::string(key.stem) + suffix_text(key.suffix, index) + ">";
    }
    return std::nullopt;
}

bool is_printable_key(int byte) {
    return byte >= 32 && byte <= 126;
}

}  // namespace

std::optional<unsigned char> KeyList::next_key() {
    if (m_next == m_keys.size()) return std::nullopt;
    return m_keys[m_next++];
}

KeyScriptParser::KeyScriptParser(ScriptPieces pieces, std::string origin, LineEnds line_ends)
    : m_pieces(std::move(pieces)), m_origin(std::move(origin)), m_line_ends(line_ends) {}

int KeyScriptParser::peek_byte() {
    while (m_at == m_piece.size()) {
        if (m_ended) return -1;
        m_piece = m_pieces();
        m_at = 0;
        m_ended = m_piece.empty();
    }
    return static_cast<unsigned char>(m_piece[m_at]);
}

int KeyScriptParser::take_byte() {
    int const byte = peek_byte();
    if (byte < 0) return byte;
    ++m_at;
    if (m_line_ended) {
        ++m_line;
        m_column = 0;
    }
    ++m_column;
    m_line_ended = byte == '\n';
    return byte;
}

bool KeyScriptParser::at_line_end(int byte) {
    if (m_line_ends == LineEnds::rejected) return false;
    return byte == '\n' || (byte == '\r' && peek_byte() == '\n');
}

void KeyScriptParser::fail(std::size_t line, std::size_t column, std::string const& what) const {
    std::string where = m_origin;
    if (m_line_ends == LineEnds::ignored) where += ", line " + std::to_string(line);
    throw KeyScriptError(where + ", column " + std::to_string(column) + ": " + what);
}

std::optional<unsigned char> KeyScriptParser::next_key() {
    for (;;) {
        int const byte = take_byte();
        if (byte < 0) return std::nullopt;
        if (byte == '<') return take_name();
        if (at_line_end(byte)) continue;
        if (!is_printable_key(byte))
            fail(
                m_line, m_column,
                "character code " + std::to_string(byte) + " is not a printable key; use a <Name>");
        return static_cast<unsigned char>(byte);
    }
}

// After a '<': the name up to its '>'. A name ends on its own line, and only its start is kept,
// so neither a runaway name nor an unclosed one costs more than a few bytes.
unsigned char KeyScriptParser::take_name() {
    std::size_t const line = m_line;
    std::size_t const column = m_column;
    std::string name = "<";
    for (int byte = peek_byte(); byte != '>'; byte = peek_byte()) {
        if (byte < 0 || byte == '<' || byte == '\n')
            fail(line, column, "unclosed key name " + quote(name) + " (write <lt> for a '<' key)");
        take_byte();
        if (name.size() < k_longest_kept_name) name += static_cast<char>(byte);
    }
    take_byte();
    std::optional<unsigned char> const code = code_of(std::string_view(name).substr(1));
    if (!code) fail(line, column, "unknown key name " + quote(name + ">"));
    return *code;
}

std::vector<unsigned char> parse_key_script(std::string_view script) {
    bool given = false;
    KeyScriptParser parser(
        [&] {
            std::string_view const piece = given ? std::string_view() : script;
            given = true;
            return piece;
        },
        "key script", LineEnds::rejected);
    std::vector<unsigned char> keys;
    keys.reserve(script.size());
    while (std::optional<unsigned char> const key = parser.next_key())
        keys.push_back(*key);
    return keys;
}

std::optional<std::string> write_key_script(std::span<unsigned char const> codes) {
    std::string script;
    for (unsigned char const code : codes) {
        if (is_printable_key(code) && code != '<') {
            script += static_cast<char>(code);
            continue;
        }
        std::optional<std::string> const name = name_of(code);
        if (!name) return std::nullopt;
        script += *name;
    }
    return script;
}

std::optional<unsigned char> key_code_of_name(std::string_view name) {
    return code_of(name);
}

std::vector<std::string> key_name_list() {
    std::vector<std::string> names;
    for (KeyName const& key : k_key_names) {
        std::string const stem(key.stem);
        int const last = run_length(key.suffix) - 1;
        if (last == 0) {
            names.push_back("<" + stem + ">");
            continue;
        }
        names.push_back("<" + stem + suffix_text(key.suffix, 0) + ">..<" + stem +
                        suffix_text(key.suffix, last) + ">");
    }
    return names;
}

}  // namespace runes
