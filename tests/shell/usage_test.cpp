// The help, the README and the manual page list the key names and exit statuses of the tables
// that the program itself uses.
#include "shell/usage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/key_script.hpp"

namespace runes {
namespace {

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

std::vector<std::string> matches(std::string const& text, std::regex const& pattern) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

std::string without_roff_escapes(std::string text) {
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// Every key name of the table, a run given by its first and last name.
std::vector<std::string> table_key_names() {
    std::string all;
    for (std::string const& name : key_name_list())
        all += name + " ";
    return matches(all, std::regex("<([A-Za-z0-9-]+)>"));
}

std::vector<std::string> table_exit_statuses() {
    std::vector<std::string> statuses;
    for (ExitStatusMeaning const& entry : exit_status_table())
        statuses.push_back(exit_status_text(entry.status));
    return statuses;
}

TEST(Usage, ListsEveryKeyNameTheParserKnowsAndEveryExitStatus) {
    std::string const help = usage_text();
    std::vector<std::string> const names = table_key_names();
    EXPECT_EQ(matches(help, std::regex("<([A-Za-z0-9-]+)>")), names);
    for (std::string const& name : names)
        EXPECT_NO_THROW(parse_key_script("<" + name + ">")) << name;
    EXPECT_EQ(matches(section(help, "Exit status:", "\n"), std::regex(R"(\n  (\S+) )")),
              table_exit_statuses());
    for (std::string const& line : matches(help, std::regex("([^\n]*)\n")))
        EXPECT_LE(line.size(), 79u) << line;
}

TEST(Usage, TheReadmeListsTheSameKeyNamesAndExitStatuses) {
    std::string const readme = read_file("README.md");
    std::regex const name("`<([A-Za-z0-9-]+)>`");
    EXPECT_EQ(matches(section(readme, "### Key scripts", "#"), name), table_key_names());
    EXPECT_EQ(matches(section(readme, "### Exit status", "#"), std::regex(R"(\n\| ([0-9]\S*) \|)")),
              table_exit_statuses());
}

TEST(Usage, TheManualPageListsTheSameKeyNamesAndExitStatuses) {
    std::string const manual = without_roff_escapes(read_file("data/runes.6.in"));
    EXPECT_EQ(matches(section(manual, ".SH KEY SCRIPTS", ".SH"), std::regex("<([A-Za-z0-9-]+)>")),
              table_key_names());
    EXPECT_EQ(matches(section(manual, ".SH EXIT STATUS", ".SH"), std::regex(R"(\.TP\n\.B (\S+))")),
              table_exit_statuses());
}

}  // namespace
}  // namespace runes
