// A plain page that stands in for one not yet built: its title, a prompt, one key.
#pragma once

#include <string_view>

#include "display/console.hpp"

namespace runes {

void show_stand_in_page(Console& console, std::string_view title);

}  // namespace runes
