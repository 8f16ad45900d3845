// Reads the key file in pieces of a fixed size; a regular file is read twice (checked and
// counted, then played), anything else once, live.
#include "platform/headless/key_file.hpp"

#include "text/printable.hpp"

namespace runes {
namespace {

constexpr std::size_t k_piece_size = 64 * 1024;

}  // namespace

bool is_standard_input(std::string const& key_file_name) {
    return key_file_name == "-";
}

std::string key_file_description(std::string const& key_file_name) {
    return is_standard_input(key_file_name) ? "standard input" : "key file " + quote(key_file_name);
}

KeyFile::KeyFile(std::string name, std::unique_ptr<KeyFileBytes> bytes)
    : m_name(std::move(name)), m_bytes(std::move(bytes)), m_buffer(k_piece_size) {
    if (m_bytes->can_read_twice()) {
        m_key_count = count_keys();
        try {
            m_bytes->start_again();
        } catch (KeyFileError const& error) {
            throw KeyScriptError("cannot read " + key_file_description(m_name) +
                                 " again: " + error.what());
        }
    }
    m_parser.emplace(make_parser());
}

std::string_view KeyFile::read_piece() {
    try {
        return {m_buffer.data(), m_bytes->read(m_buffer)};
    } catch (KeyFileError const& error) {
        throw KeyScriptError("cannot read " + key_file_description(m_name) + ": " + error.what());
    }
}

KeyScriptParser KeyFile::make_parser() {
    return KeyScriptParser([this] { return read_piece(); }, key_file_description(m_name),
                           LineEnds::ignored);
}

std::size_t KeyFile::count_keys() {
    KeyScriptParser parser = make_parser();
    std::size_t count = 0;
    while (parser.next_key())
        ++count;
    return count;
}

std::optional<unsigned char> KeyFile::next_key() {
    // A file that grew since it was counted gives no more keys than were counted.
    if (m_key_count && m_keys_given == *m_key_count) return std::nullopt;
    std::optional<unsigned char> const key = m_parser->next_key();
    if (key) ++m_keys_given;
    return key;
}

}  // namespace runes
