// The pages go out as the screen reading gives them; keys come a line at a time.
#include "platform/text/text_platform.hpp"

#include <span>
#include <utility>

#include "display/screen_reading.hpp"

namespace runes {
namespace {

// Nothing but printable ASCII and line feeds leaves the platform, whatever a page held.
void append_printable(std::string& out, std::string_view line) {
    // Works byte by byte, so a two-byte UTF-8 character becomes two question marks; bytes from
    // 0x80 fail the test whether char is signed or not.
    for (char const character : line)
        out += character >= ' ' && character <= '~' ? character : '?';
    out += '\n';
}

}  // namespace

std::string TextPages::next(Screen const& screen) {
    std::vector<std::string> lines = read_screen_lines(screen);
    // m_shown starts empty, so without m_first a first page of no lines would pass for a repeat.
    // The raw lines are compared, so pages that differ only in replaced characters are both
    // written.
    if (!m_first && lines == m_shown) return "";
    std::string text = std::exchange(m_first, false) ? "" : "\n";
    for (std::string const& line : lines)
        append_printable(text, line);
    m_shown = std::move(lines);
    return text;
}

TextPlatform::TextPlatform(std::unique_ptr<TextStreams> streams, Clock clock,
                           std::optional<IdleExit> idle_exit)
    : m_streams(std::move(streams)), m_clock(clock), m_idle(idle_exit) {}

void TextPlatform::present(Screen const& screen) {
    std::string const text = m_pages.next(screen);
    if (!text.empty()) m_streams->write(text);
}

unsigned char TextPlatform::next_key() {
    // One read may complete several lines; the spare keys stay queued and answer later calls
    // without reading. Bytes that complete no line keep the loop waiting.
    while (!m_keys.has_key()) {
        std::string bytes;
        switch (m_streams->read(bytes, m_idle.wait_ms(-1))) {
            case TextStreams::Outcome::bytes:
                m_idle.key_came();
                m_keys.feed(std::span(reinterpret_cast<std::uint8_t const*>(bytes.data()),
                                      bytes.size()));
                break;
            case TextStreams::Outcome::nothing_yet:
                m_idle.check();
                break;
            case TextStreams::Outcome::ended:
                m_keys.end_of_input();
                // An unfinished last line is handed out as a key first; only a later call that
                // finds the end again throws.
                if (!m_keys.has_key())
                    throw InputEnded("standard input ended before the exit page; the game ends");
                break;
        }
    }
    return m_keys.take_key();
}

std::optional<std::string> why_text_mode(TextModeFacts const& facts) {
    bool const dumb = facts.term == "dumb";
    // Must precede the plain TERM=dumb case below, which would otherwise give its more general
    // reason.
    if (dumb && facts.inside_emacs) return "Emacs' shell (INSIDE_EMACS, TERM=dumb) shows no picture";
    if (!facts.term || facts.term->empty()) return "TERM is not set, so no picture can be drawn";
    if (dumb) return "TERM=dumb cannot draw the picture";
    // With input and output both redirected, this gives no reason.
    if (facts.input_is_terminal && !facts.output_is_terminal)
        return "standard output is no terminal";
    return std::nullopt;
}

std::string text_mode_chosen(std::string const& why) {
    return "plain text mode (--text): " + why + "; each line typed is one key";
}

}  // namespace runes
