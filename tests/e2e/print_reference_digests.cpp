// Prints the table of reference digests as the game draws it now, for reference_digests.txt.
// Built as runes-reference-digests; `make reference-digests` runs it when a change is meant.
#include <cstdio>
#include <string>
#include <string_view>

#include "e2e/reference_pictures.hpp"

namespace runes::testing {
namespace {

constexpr int k_exit_printed = 0;
constexpr int k_exit_run_failed = 1;
constexpr int k_exit_usage = 2;

int run(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::printf(
            "usage: runes-reference-digests > tests/e2e/reference_digests.txt\n"
            "Prints the digest of every page of the reference runs and of every glyph.\n");
        return k_exit_printed;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: runes-reference-digests (no arguments)\n");
        return k_exit_usage;
    }
    // A run that strays from its keys would name its pages wrongly: print nothing then.
    for (ReferenceRun const& reference_run : k_reference_runs) {
        std::string const problem = play(reference_run).problem;
        if (!problem.empty()) {
            std::fprintf(stderr, "runes-reference-digests: the run at %.*s: %s\n",
                         static_cast<int>(reference_run.clock.size()), reference_run.clock.data(),
                         problem.c_str());
            return k_exit_run_failed;
        }
    }
    std::fputs(format_table(reference_rows()).c_str(), stdout);
    return std::fflush(stdout) == 0 ? k_exit_printed : k_exit_run_failed;
}

}  // namespace
}  // namespace runes::testing

// Exit status: 0 printed, 1 a run went wrong or the table could not be written, 2 usage error.
int main(int argc, char** argv) {
    return runes::testing::run(argc, argv);
}
