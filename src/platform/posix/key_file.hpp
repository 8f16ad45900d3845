// A key script read from a file or from standard input as the game asks for its keys, so a
// script of any length plays in the same memory. Opened by shell/main for --keys-file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/key_script.hpp"

namespace runes {

class KeyFile final : public KeySource {
public:
    // "-" is standard input. A regular file is read through once first, so that a mistake in it
    // is found before anything is drawn and its keys are counted; a pipe or a terminal is read
    // only as its keys are needed. Throws KeyScriptError.
    explicit KeyFile(std::string name);
    KeyFile(KeyFile const&) = delete;
    KeyFile& operator=(KeyFile const&) = delete;

    std::optional<unsigned char> next_key() override;
    std::optional<std::size_t> most_keys() const override { return m_key_count; }

private:
    std::string_view read_piece();
    KeyScriptParser make_parser();
    std::size_t count_keys();

    struct Descriptor {
        int fd = -1;
        ~Descriptor();  // closes it, unless it is standard input
    };

    std::string m_name;
    Descriptor m_file;
    std::vector<char> m_buffer;
    std::optional<std::size_t> m_key_count;  // a regular file's, from the first reading
    std::size_t m_keys_given = 0;
    std::optional<KeyScriptParser> m_parser;
};

}  // namespace runes
