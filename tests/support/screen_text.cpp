#include "support/screen_text.hpp"

#include <algorithm>
#include <string>

#include "display/cell_reader.hpp"

namespace runes::testing {

::testing::AssertionResult text_at(Screen const& screen, Cell cell, std::string_view text,
                                   int colour) {
    std::string const shown = read_text(screen, cell, static_cast<int>(text.size()));
    if (shown != text)
        return ::testing::AssertionFailure()
               << "row " << cell.row << ", column " << cell.column << " shows \"" << shown
               << "\", expected \"" << text << "\"";
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        CellContent const content = read_cell(screen, {cell.row, cell.column + i});
        if (content.kind == CellKind::text && content.colour != colour)
            return ::testing::AssertionFailure()
                   << "'" << content.character << "' at row " << cell.row << ", column "
                   << cell.column + i << " is in colour " << content.colour << ", expected "
                   << colour;
    }
    return ::testing::AssertionSuccess();
}

int count_attribute(Screen const& screen, Point a, Point b, int attribute) {
    int count = 0;
    for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x)
            count += screen.attribute({x, y}) == attribute;
    return count;
}

bool row_is_blank(Screen const& screen, int row) {
    return count_attribute(screen, {0, (row - 1) * k_cell_height},
                           {k_screen_width - 1, row * k_cell_height - 1},
                           0) == k_screen_width * k_cell_height;
}

}  // namespace runes::testing
