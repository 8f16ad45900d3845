// libFuzzer target for the journal's reader: any bytes as a journal must never crash the JSON
// reader or the listing; whatever reads as JSON must write back to text that reads as the same
// value, free of control characters. Built and run by `make fuzz` (clang only).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shell/journal_lines.hpp"
#include "text/json.hpp"

namespace {

void check(bool condition, char const* what) {
    if (condition) return;
    std::fprintf(stderr, "journal fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    if (std::optional<runes::JsonValue> const value = runes::parse_json(text)) {
        std::string const written = runes::write_json(*value);
        for (char const c : written)
            check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a raw control character");
        check(runes::parse_json(written) == value, "the written value reads back otherwise");
    }
    runes::JournalListing const listing = runes::list_journal(text, 72);
    // Blank lines are no readings and no loss; every other line is listed, skipped, or (a torn
    // line with a reading glued on) both, and skipped once at most.
    std::size_t lines = 0;
    for (std::size_t at = 0; at < size;) {
        std::size_t const end = text.find('\n', at);
        if (end != at) ++lines;
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    check(listing.skipped <= lines && (!listing.text.empty() || listing.skipped == lines),
          "the list and the skipped lines do not add up");
    return 0;
}
