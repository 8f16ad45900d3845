// The help, the command line's docs page and the manual page list the key names, exit statuses
// and options of the tables that the program itself uses.
#include "shell/usage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/options.hpp"
#include "text/key_script.hpp"

namespace runes {
namespace {

constexpr char const* k_command_line_docs = "docs/command-line.md";

std::string read_file(std::string const& relative) {
    std::ifstream file(std::string(RUNES_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text from the line that starts with `heading` to the next line that starts with `next`.
std::string section(std::string const& text, std::string const& heading, std::string const& next) {
    std::size_t const start = text.find("\n" + heading);
    if (start == std::string::npos) return {};
    std::size_t const end = text.find("\n" + next, start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool is_name_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// The names written <Name> in the text, in order.
std::vector<std::string> angle_names(std::string const& text) {
    std::vector<std::string> names;
    for (std::size_t open = text.find('<'); open != std::string::npos;
         open = text.find('<', open + 1)) {
        std::size_t end = open + 1;
        while (end < text.size() && is_name_character(text[end]))
            ++end;
        if (end > open + 1 && end < text.size() && text[end] == '>')
            names.push_back(text.substr(open + 1, end - open - 1));
    }
    return names;
}

// The first word after `prefix` on every line that starts with it.
std::vector<std::string> first_words_after(std::string const& text, std::string const& prefix) {
    std::vector<std::string> words;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(prefix) || line.size() == prefix.size()) continue;
        std::istringstream rest(line.substr(prefix.size()));
        std::string word;
        rest >> word;
        words.push_back(word);
    }
    return words;
}

std::string without_roff_escapes(std::string text) {
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
        text.erase(at, 1);
    return text;
}

// Every key name of the table, a run given by its first and last name.
std::vector<std::string> table_key_names() {
    std::string all;
    for (std::string const& name : key_name_list())
        all += name + " ";
    return angle_names(all);
}

std::vector<std::string> table_exit_statuses() {
    std::vector<std::string> statuses;
    for (ExitStatusMeaning const& entry : exit_status_table())
        statuses.push_back(exit_status_text(entry.status));
    return statuses;
}

// The place of each status in the tables, in the enum's order. A switch with no default, so that a
// status added to the enum and not here fails the build (-Wswitch).
int place_in_tables(ExitStatus status) {
    switch (status) {
        case ExitStatus::played:
            return 0;
        case ExitStatus::platform_failed:
            return 1;
        case ExitStatus::usage_error:
            return 2;
        case ExitStatus::script_ended:
            return 3;
        case ExitStatus::by_signal:
            return 4;
    }
    return -1;
}
constexpr int k_exit_status_count = 5;

TEST(Usage, TheExitStatusTableHoldsEveryStatusOfTheEnumOnceInOrder) {
    std::span<ExitStatusMeaning const> const table = exit_status_table();
    ASSERT_EQ(table.size(), std::size_t{k_exit_status_count});
    for (std::size_t place = 0; place < table.size(); ++place)
        EXPECT_EQ(place_in_tables(table[place].status), static_cast<int>(place))
            << exit_status_text(table[place].status);
}

TEST(Usage, ListsEveryKeyNameTheParserKnowsAndEveryExitStatus) {
    std::string const help = usage_text();
    std::vector<std::string> const names = table_key_names();
    EXPECT_EQ(angle_names(help), names);
    for (std::string const& name : names)
        EXPECT_NO_THROW(parse_key_script("<" + name + ">")) << name;
    std::vector<std::string> statuses;
    for (std::string const& word : first_words_after(section(help, "Exit status:", "\n"), "  "))
        if (word[0] >= '0' && word[0] <= '9') statuses.push_back(word);
    EXPECT_EQ(statuses, table_exit_statuses());
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
}

TEST(Usage, TheDocsListTheSameKeyNamesAndExitStatuses) {
    std::string const docs = read_file(k_command_line_docs);
    EXPECT_EQ(angle_names(section(docs, "## Key scripts", "#")), table_key_names());
    std::vector<std::string> statuses;
    for (std::string const& cell : first_words_after(section(docs, "## Exit status", "#"), "| "))
        if (cell[0] >= '0' && cell[0] <= '9') statuses.push_back(cell);
    EXPECT_EQ(statuses, table_exit_statuses());
}

TEST(Usage, TheManualPageListsTheSameKeyNamesAndExitStatuses) {
    std::string const manual = without_roff_escapes(read_file("data/runes.6.in"));
    EXPECT_EQ(angle_names(section(manual, ".SH KEY SCRIPTS", ".SH")), table_key_names());
    std::string const statuses = section(manual, ".SH EXIT STATUS", ".SH");
    std::vector<std::string> listed;
    std::istringstream lines(statuses);
    for (std::string line, previous; std::getline(lines, line); previous = line)
        if (previous == ".TP" && line.starts_with(".B ")) listed.push_back(line.substr(3));
    EXPECT_EQ(listed, table_exit_statuses());
}

// The running text of roff lines: font requests give their words (alternating ones joined
// without a blank), other requests break the text, escapes become their characters.
std::string roff_text(std::string const& lines) {
    std::string text;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(".")) {
            text += line + " ";
            continue;
        }
        std::istringstream request(line);
        std::string macro;
        request >> macro;
        bool const alternating = macro.size() == 3;  // .BR, .BI, .IR, ...
        if (macro != ".B" && macro != ".I" && !alternating) continue;
        std::string piece;
        std::string joined;
        while (request >> std::ws && request.peek() != EOF) {
            if (request.peek() == '"') {
                request.get();
                std::getline(request, piece, '"');
            } else {
                request >> piece;
            }
            joined += (joined.empty() || alternating ? "" : " ") + piece;
        }
        text += joined + " ";
    }
    text = without_roff_escapes(text);
    std::string collapsed;
    for (char c : text)
        if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' ')) collapsed += c;
    while (!collapsed.empty() && collapsed.back() == ' ')
        collapsed.pop_back();
    return collapsed;
}

// Each item of a roff list (.TP, its tag line, then its text) in the section: the tag's running
// text and the item's.
struct RoffItem {
    std::string tag;
    std::string text;
};
std::vector<RoffItem> roff_items(std::string const& section_text) {
    std::vector<RoffItem> items;
    std::istringstream lines(section_text);
    std::string body;
    bool in_item = false;
    auto finish = [&] {
        if (in_item) items.back().text = roff_text(body);
        body.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        if (line == ".TP" || line == ".PP" || line.starts_with(".SH")) {
            finish();
            in_item = line == ".TP" && std::getline(lines, line);
            if (in_item) items.push_back({roff_text(line), ""});
            continue;
        }
        body += line + "\n";
    }
    finish();
    return items;
}

// The options that a tag names: "-h, --help" names two, "--keys SCRIPT" one.
std::vector<std::string> options_of(std::string const& tag) {
    std::vector<std::string> options;
    std::istringstream words(tag);
    for (std::string word; words >> word;) {
        while (!word.empty() && !is_name_character(word.back()))
            word.pop_back();
        if (word.starts_with("-")) options.push_back(word);
    }
    return options;
}

TEST(Usage, TheManualPageDescribesEachOptionAndEachExitStatusOfTheProgramsTables) {
    std::string const manual = read_file("data/runes.6.in");
    std::vector<std::string> described;
    for (char const* heading : {".SH PLATFORMS", ".SH OPTIONS"})
        for (RoffItem const& item : roff_items(section(manual, heading, ".SH")))
            for (std::string const& option : options_of(item.tag))
                described.push_back(option);
    std::vector<std::string> known;
    for (std::string_view const name : option_names())
        known.emplace_back(name);
    std::sort(described.begin(), described.end());
    std::sort(known.begin(), known.end());
    EXPECT_EQ(described, known) << "the manual's PLATFORMS and OPTIONS against the parser's table";

    std::vector<RoffItem> const statuses = roff_items(section(manual, ".SH EXIT STATUS", ".SH"));
    std::span<ExitStatusMeaning const> const table = exit_status_table();
    ASSERT_EQ(statuses.size(), table.size());
    for (std::size_t at = 0; at < table.size(); ++at) {
        std::string meaning(table[at].meaning);
        meaning[0] = static_cast<char>(meaning[0] - 'a' + 'A');
        EXPECT_EQ(statuses[at].tag, exit_status_text(table[at].status));
        EXPECT_EQ(statuses[at].text, meaning + ".") << "status " << statuses[at].tag;
    }
}

// The "--name" options and the commands of the help, each once, in order.
std::vector<std::string> help_options_and_commands() {
    std::vector<std::string> found;
    std::string const help = usage_text();
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at)) {
        std::size_t end = at + 2;
        while (end < help.size() && is_name_character(help[end]))
            ++end;
        std::string const option = help.substr(at, end - at);
        if (std::find(found.begin(), found.end(), option) == found.end()) found.push_back(option);
        at = end;
    }
    found.push_back("runes cast");
    found.push_back("runes journal");
    return found;
}

TEST(Usage, TheDocsAndTheManualPageNameEveryOptionAndCommandOfTheHelp) {
    std::string const docs = read_file(k_command_line_docs);
    std::string const manual = without_roff_escapes(read_file("data/runes.6.in"));
    std::vector<std::string> const names = help_options_and_commands();
    EXPECT_GT(names.size(), 12u);
    for (std::string const& name : names) {
        EXPECT_NE(usage_text().find(name), std::string::npos) << name;
        EXPECT_NE(docs.find(name), std::string::npos)
            << name << " is not in " << k_command_line_docs;
        EXPECT_NE(manual.find(name), std::string::npos) << name << " is not in the manual page";
    }
}

}  // namespace
}  // namespace runes
