// A key script read from a file or from standard input as the game asks for its keys, so a
// script of any length plays in the same memory. Each operating system's side opens the file
// (platform/posix, platform/windows) for shell/run's --keys-file.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/key_script.hpp"

namespace runes {

// A read that failed, with the system's reason.
class KeyFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of an opened key file.
class KeyFileBytes {
public:
    virtual ~KeyFileBytes() = default;
    // Fills the start of `buffer`; 0 at the end. Throws KeyFileError.
    virtual std::size_t read(std::span<char> buffer) = 0;
    // A regular file can be read through to be checked and counted, and then again.
    virtual bool can_read_twice() const = 0;
    // Back to where the first reading started. Throws KeyFileError.
    virtual void start_again() = 0;
};

class KeyFile final : public KeySource {
public:
    // A file that can be read twice is read through once first, so that a mistake in it is found
    // before anything is drawn and its keys are counted; a pipe or a terminal is read only as its
    // keys are needed. Throws KeyScriptError.
    KeyFile(std::string name, std::unique_ptr<KeyFileBytes> bytes);
    KeyFile(KeyFile const&) = delete;
    KeyFile& operator=(KeyFile const&) = delete;

    std::optional<unsigned char> next_key() override;
    std::optional<std::size_t> most_keys() const override { return m_key_count; }

private:
    std::string_view read_piece();
    KeyScriptParser make_parser();
    std::size_t count_keys();

    std::string m_name;
    std::unique_ptr<KeyFileBytes> m_bytes;
    std::vector<char> m_buffer;
    std::optional<std::size_t> m_key_count;  // a regular file's, from the first reading
    std::size_t m_keys_given = 0;
    std::optional<KeyScriptParser> m_parser;
};

// "-" names standard input.
bool is_standard_input(std::string const& key_file_name);

// The file as messages name it: "standard input" or "key file 'NAME'".
std::string key_file_description(std::string const& key_file_name);

}  // namespace runes
