// The whole game played from its start with a list of keys, for tests, tools and benchmarks.
#pragma once

#include <string_view>
#include <vector>

#include "display/platform.hpp"
#include "display/screen.hpp"

namespace runes::testing {

// Plays until the game ends or its keys run out; the screen as it was at each key wait.
std::vector<Screen> played_pages(std::string_view keys, TimeOfDay clock = {12, 0, 30, 0});

}  // namespace runes::testing
