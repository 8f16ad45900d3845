// The reviewed transcript of a whole game held against the game's own text tables, not against the
// screen reading that wrote it: every text that a page shows is in its page of the transcript,
// whole, in the order the page is read. A text that a picture covered, or that the reading left
// out, cut or put out of order, fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "readings/intro_texts.hpp"
#include "readings/reading.hpp"
#include "readings/rune_draw.hpp"
#include "runes/catalogue.hpp"
#include "shell/credits.hpp"
#include "shell/info_texts.hpp"

namespace runes {
namespace {

std::vector<std::string> transcript_pages() {
    std::ifstream file(RUNES_TEXT_TRANSCRIPT, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<std::string> pages;
    std::string const all = text.str();
    for (std::size_t at = 0; at < all.size();) {
        std::size_t const end = std::min(all.find("\n\n", at), all.size());
        pages.push_back(all.substr(at, end - at + 1));
        at = end + 2;
    }
    return pages;
}

std::string_view trimmed(std::string_view text) {
    std::size_t const first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// What one page shows, in the order it is read.
using PageTexts = std::vector<std::string_view>;

void add(PageTexts& texts, std::span<std::string_view const> lines) {
    for (std::string_view const line : lines)
        texts.push_back(trimmed(line));
}

PageTexts chart_texts() {
    PageTexts texts;
    for (int number = 1; number <= rune_count; ++number)
        texts.push_back(find_rune(number).chart_name);
    return texts;
}

PageTexts rune_page_texts(int number) {
    RuneRecord const& rune = find_rune(number);
    PageTexts texts = {trimmed(rune.heading), rune.page_label};
    add(texts, rune.meaning);
    return texts;
}

// The pages of tests/platform/text/whole_game_keys.txt, one per key wait, by what they show.
std::vector<PageTexts> expected_pages() {
    RuneDraw draw;
    auto next_rune = [&draw] { return rune_page_texts(draw.draw_rune_number({12, 0, 30, 0})); };
    PageTexts const menu;  // its texts are the page's own, held by the reference pictures
    std::vector<PageTexts> pages;
    auto page = [&pages](std::span<std::string_view const> lines) {
        pages.emplace_back();
        add(pages.back(), lines);
    };
    page(k_title_credits);
    pages.push_back(chart_texts());
    pages.push_back(menu);
    page(k_how_to_text);
    pages.push_back(menu);
    page(k_one_rune_intro);
    pages.push_back(next_rune());
    pages.push_back(menu);
    page(k_three_rune_intro);
    for (int step = 1; step <= 3; ++step) {
        pages.push_back(next_rune());
        // The labels stand left to right: the positions are laid out from right to left.
        for (int position = 3; position >= 1; --position)
            pages.back().push_back(k_three_rune_position_names[position - 1]);
    }
    pages.push_back(menu);
    page(k_six_rune_intro);
    for (std::string_view const name : k_six_rune_position_names) {
        pages.push_back(next_rune());
        pages.back().push_back(name);
    }
    pages.push_back(menu);
    pages.emplace_back();  // the invalid selection
    pages.push_back(menu);
    page(k_bibliography_preface);
    add(pages.back(), k_bibliography_books_1);
    page(k_bibliography_books_2);
    pages.push_back(menu);
    page(k_history_text_1);
    page(k_history_text_2);
    add(pages.back(), k_history_note);
    pages.push_back(menu);
    page(k_makers_address);
    return pages;
}

TEST(Transcript, EveryTextOfEveryPageIsInItsPageWholeAndInOrder) {
    std::vector<std::string> const pages = transcript_pages();
    std::vector<PageTexts> const expected = expected_pages();
    ASSERT_EQ(pages.size(), expected.size()) << "one page of the transcript per key wait";
    for (std::size_t page = 0; page < pages.size(); ++page) {
        std::size_t at = 0;
        for (std::string_view const text : expected[page]) {
            std::size_t const found = pages[page].find(text, at);
            ASSERT_NE(found, std::string::npos)
                << "page " << page + 1 << " lacks '" << text << "' after what came before it:\n"
                << pages[page];
            at = found + text.size();
        }
    }
}

}  // namespace
}  // namespace runes
