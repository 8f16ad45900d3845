// Test helpers that check a page by what it shows: texts at cells in colours, pixel counts.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "display/screen.hpp"

namespace runes::testing {

// Succeeds when `text` stands at `cell`, every non-blank character as a glyph in `colour`.
::testing::AssertionResult text_at(Screen const& screen, Cell cell, std::string_view text,
                                   int colour);

// How many pixels of the rectangle (corners included) hold `attribute`.
int count_attribute(Screen const& screen, Point a, Point b, int attribute);

// True when no pixel of the cell's row band holds anything but attribute 0.
bool row_is_blank(Screen const& screen, int row);

}  // namespace runes::testing
