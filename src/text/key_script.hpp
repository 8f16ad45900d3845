// The key script of a headless run: printable characters are themselves, names in angle
// brackets such as <Enter>, <F1> or <Ctrl-C> are one key press each. Read by shell/run and the
// headless platform; the usage text lists the names from the same table.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace runes {

class KeyScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the keys of a headless run come from, one at a time as the game asks for them.
class KeySource {
public:
    virtual ~KeySource() = default;
    // The next key's code, or nullopt once the script has ended; throws KeyScriptError.
    virtual std::optional<unsigned char> next_key() = 0;
    // The most keys the source gives in all, when that is known before they are read.
    virtual std::optional<std::size_t> most_keys() const = 0;
};

// Keys parsed up front, as from --keys.
class KeyList final : public KeySource {
public:
    explicit KeyList(std::vector<unsigned char> keys) : m_keys(std::move(keys)) {}
    std::optional<unsigned char> next_key() override;
    std::optional<std::size_t> most_keys() const override { return m_keys.size(); }

private:
    std::vector<unsigned char> m_keys;
    std::size_t m_next = 0;
};

// A script on the command line is one line; in a file, line ends are no keys.
enum class LineEnds { rejected, ignored };

// Hands out a script's bytes a piece at a time, each valid until the next call; an empty piece
// means the script has ended.
using ScriptPieces = std::function<std::string_view()>;

// Parses a script as it is read, one key at a time, so a long script costs no memory. Errors
// say where: "ORIGIN, column C: ..." or, where line ends are ignored, "ORIGIN, line L, column
// C: ...", quoting the offending token.
class KeyScriptParser {
public:
    KeyScriptParser(ScriptPieces pieces, std::string origin, LineEnds line_ends);
    std::optional<unsigned char> next_key();

private:
    int take_byte();  // -1 at the end of the script
    int peek_byte();
    bool at_line_end(int byte);
    unsigned char take_name();
    [[noreturn]] void fail(std::size_t line, std::size_t column, std::string const& what) const;

    ScriptPieces m_pieces;
    std::string m_origin;
    LineEnds m_line_ends;
    std::string_view m_piece;
    std::size_t m_at = 0;
    bool m_ended = false;
    std::size_t m_line = 1;  // where the byte taken last stands
    std::size_t m_column = 0;
    bool m_line_ended = false;  // the byte taken last was a line feed
};

// The key codes of a whole script in order, as for --keys; throws KeyScriptError.
std::vector<unsigned char> parse_key_script(std::string_view script);

// The script that gives these codes, with the table's first name for each code that is no
// printable character; nullopt when a code has no name at all.
std::optional<std::string> write_key_script(std::span<unsigned char const> codes);

// The code of a key name without its angle brackets ("Enter", "F1", "Ctrl-C"); nullopt for a
// name the script does not know.
std::optional<unsigned char> key_code_of_name(std::string_view name);

// Every name a script knows, in the table's order, as the help and the docs write them: one
// name ("<Enter>") or a run of names ("<F1>..<F12>").
std::vector<std::string> key_name_list();

}  // namespace runes
