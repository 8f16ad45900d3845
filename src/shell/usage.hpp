// The text of `runes --help`, made from the tables it shows: the key script's names and the exit
// statuses. Printed by shell/run; tests hold docs/command-line.md and the manual page against the tables.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "display/platform.hpp"

namespace runes {

struct ExitStatusMeaning {
    ExitStatus status;
    std::string_view meaning;
};

// Every exit status, in order, with what it means in a line.
std::span<ExitStatusMeaning const> exit_status_table();

// "0", "1" ... and "128+N" for the statuses of ending signals.
std::string exit_status_text(ExitStatus status);

std::string usage_text();

}  // namespace runes
