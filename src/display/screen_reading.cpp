// Runs from the cells, pictures as connected graphics cells, paragraphs from runs, captions from
// where paragraphs stand under pictures; then everything in the order it is read.
#include "display/screen_reading.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>

#include "display/cell_reader.hpp"

namespace runes {
namespace {

// Blank or picture cells between two characters that still keep them in one run.
constexpr int k_widest_gap_in_a_run = 2;
// A run this long is running text, broken by hand where the row ran out.
constexpr int k_running_text = 40;
// How far a paragraph's first line may stand in or out from the lines after it.
constexpr int k_widest_indent = 3;

using CellGrid = std::array<std::array<CellContent, k_text_columns>, k_text_rows>;

CellContent const& at(CellGrid const& cells, int row, int column) {
    return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

struct Run {
    int row;
    int first;  // the columns of its first and last characters
    int last;
    int colour;
    std::string text;

    int length() const { return last - first + 1; }
};

// The rows and columns that a picture's cells span.
struct Extent {
    int top;
    int bottom;
    int left;
    int right;
};

struct Paragraph {
    std::vector<Run> runs;
    Cell read_at;  // its own first cell, or for a caption where its picture begins
    bool caption = false;

    Run const& first() const { return runs.front(); }
    int left() const { return first().first; }
    int right() const {
        int right = 0;
        for (Run const& run : runs)
            right = std::max(right, run.last);
        return right;
    }
};

std::vector<Run> runs_of_row(CellGrid const& cells, int row) {
    std::vector<Run> runs;
    int gap = k_widest_gap_in_a_run + 1;  // cells without a character since the last one
    for (int column = 1; column <= k_text_columns; ++column) {
        CellContent const& cell = at(cells, row, column);
        if (cell.kind != CellKind::text) {
            ++gap;
            continue;
        }
        if (gap <= k_widest_gap_in_a_run && runs.back().colour == cell.colour) {
            runs.back().text.append(static_cast<std::size_t>(gap), ' ');
            runs.back().text += cell.character;
            runs.back().last = column;
        } else {
            runs.push_back({row, column, column, cell.colour, std::string(1, cell.character)});
        }
        gap = 0;
    }
    return runs;
}

using Marks = std::array<std::array<bool, k_text_columns>, k_text_rows>;

bool& mark(Marks& marks, Cell cell) {
    return marks[static_cast<std::size_t>(cell.row - 1)][static_cast<std::size_t>(cell.column - 1)];
}

bool on_grid(Cell cell) {
    return cell.row >= 1 && cell.row <= k_text_rows && cell.column >= 1 &&
           cell.column <= k_text_columns;
}

// The extent of the graphics cells that reach `start` side by side, each marked as seen.
Extent flood(CellGrid const& cells, Marks& seen, Cell start) {
    Extent extent{start.row, start.row, start.column, start.column};
    std::vector<Cell> open = {start};
    mark(seen, start) = true;
    while (!open.empty()) {
        Cell const cell = open.back();
        open.pop_back();
        extent = {std::min(extent.top, cell.row), std::max(extent.bottom, cell.row),
                  std::min(extent.left, cell.column), std::max(extent.right, cell.column)};
        for (Cell const next : {Cell{cell.row - 1, cell.column}, Cell{cell.row + 1, cell.column},
                                Cell{cell.row, cell.column - 1}, Cell{cell.row, cell.column + 1}}) {
            if (!on_grid(next) || mark(seen, next) ||
                at(cells, next.row, next.column).kind != CellKind::graphics)
                continue;
            mark(seen, next) = true;
            open.push_back(next);
        }
    }
    return extent;
}

// Each set of graphics cells that touch side by side is one picture.
std::vector<Extent> pictures(CellGrid const& cells) {
    Marks seen{};
    std::vector<Extent> found;
    for (int row = 1; row <= k_text_rows; ++row)
        for (int column = 1; column <= k_text_columns; ++column)
            if (at(cells, row, column).kind == CellKind::graphics && !mark(seen, {row, column}))
                found.push_back(flood(cells, seen, {row, column}));
    return found;
}

bool continues(Paragraph const& paragraph, Run const& run) {
    Run const& above = paragraph.runs.back();
    if (run.row != above.row + 1 || run.colour != above.colour) return false;
    if (above.length() < k_running_text) return false;
    if (paragraph.runs.size() == 1) return std::abs(run.first - above.first) <= k_widest_indent;
    return run.first == paragraph.runs[1].first;
}

std::vector<Paragraph> paragraphs(CellGrid const& cells) {
    std::vector<Paragraph> found;
    for (int row = 1; row <= k_text_rows; ++row) {
        for (Run& run : runs_of_row(cells, row)) {
            auto const joined = std::find_if(found.begin(), found.end(), [&](Paragraph const& p) {
                return continues(p, run);
            });
            if (joined != found.end()) {
                joined->runs.push_back(std::move(run));
            } else {
                Cell const start{run.row, run.first};
                found.push_back({{std::move(run)}, start});
            }
        }
    }
    return found;
}

// Paragraphs come in the order of their first rows, so a caption's own caption finds it marked.
void mark_captions(std::vector<Paragraph>& found, std::vector<Extent> const& pictures) {
    for (Paragraph& paragraph : found) {
        int const row = paragraph.first().row;
        int const column = paragraph.left();
        for (Extent const& picture : pictures) {
            if (picture.bottom + 1 == row && picture.left <= column && column <= picture.right) {
                paragraph.read_at = {picture.top, picture.left};
                paragraph.caption = true;
                break;
            }
        }
        if (paragraph.caption) continue;
        for (Paragraph const& above : found) {
            if (&above == &paragraph) break;
            if (above.caption && above.runs.back().row + 1 == row && above.left() <= column &&
                column <= above.right()) {
                paragraph.read_at = above.read_at;
                paragraph.caption = true;
                break;
            }
        }
    }
}

// A word split over two rows with a hyphen joins up again; other rows join with a blank.
std::string text_of(Paragraph const& paragraph) {
    std::string text;
    for (Run const& run : paragraph.runs) {
        bool const split_word = text.size() >= 2 && text.back() == '-' &&
                                text[text.size() - 2] != ' ';
        if (!text.empty() && !split_word) text += ' ';
        text += run.text;
    }
    return text;
}

CellGrid read_cells(Screen const& screen) {
    CellGrid cells;
    for (int row = 1; row <= k_text_rows; ++row)
        for (int column = 1; column <= k_text_columns; ++column)
            cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
                read_cell(screen, {row, column});
    return cells;
}

}  // namespace

std::vector<std::string> read_screen_lines(Screen const& screen) {
    CellGrid const cells = read_cells(screen);
    std::vector<Paragraph> found = paragraphs(cells);
    mark_captions(found, pictures(cells));
    std::stable_sort(found.begin(), found.end(), [](Paragraph const& a, Paragraph const& b) {
        return std::tuple(a.read_at.row, a.read_at.column, a.first().row, a.left()) <
               std::tuple(b.read_at.row, b.read_at.column, b.first().row, b.left());
    });
    std::vector<std::string> lines;
    if (!screen.picture_words().empty()) lines.push_back(screen.picture_words());
    for (Paragraph const& paragraph : found)
        lines.push_back(text_of(paragraph));
    return lines;
}

}  // namespace runes
