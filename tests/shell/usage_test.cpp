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
