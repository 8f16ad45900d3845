// The usage text, --help and the refusal of unknown options that the tools in tools/ share.
// Used by runes-font-sheet and runes-make-icon before they read their arguments.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "text/printable.hpp"

namespace runes {

constexpr int k_tool_done = 0;
constexpr int k_tool_failed = 1;
constexpr int k_tool_usage_error = 2;

struct ToolUsage {
    char const* name;
    char const* arguments;    // after the name on the usage line
    char const* description;  // the lines --help prints below it
};

// A usage error as one line on standard error, with the usage after it; returns the status.
inline int refuse(ToolUsage const& usage, std::string const& problem) {
    std::fprintf(stderr, "%s: %s; usage: %s %s\n", usage.name, problem.c_str(), usage.name,
                 usage.arguments);
    return k_tool_usage_error;
}

// The exit status when the arguments ask for help (printed on standard output) or hold an
// unknown option (refused); nothing when the tool should go on and read them.
inline std::optional<int> answer_help_or_option(ToolUsage const& usage, int argc, char** argv) {
    for (int at = 1; at < argc; ++at) {
        std::string_view const argument = argv[at];
        if (argument == "--help" || argument == "-h") {
            std::printf("usage: %s %s\n%s", usage.name, usage.arguments, usage.description);
            return std::fflush(stdout) == 0 ? k_tool_done : k_tool_failed;
        }
        if (argument.size() > 1 && argument.starts_with('-'))
            return refuse(usage, "unknown option " + quote(argument));
    }
    return std::nullopt;
}

}  // namespace runes
