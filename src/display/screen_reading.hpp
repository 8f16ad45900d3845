// The screen's words as someone who cannot see the picture reads them: runs of text, joined
// into paragraphs, in an order that stands on its own. The one reading for everything that
// speaks the game: the text platform writes these lines, the page puts them in its live region
// and under the keys of an upright phone. The reference transcript in the tests is its
// definition.
#pragma once

#include <string>
#include <vector>

#include "display/screen.hpp"

namespace runes {

// A row splits into runs at a change of colour or at three blank cells or more (the texts put
// two between sentences, which stay inside a run); pictures are blanks. A run of 40 characters
// or more is running text that may go on in the row below: the run there joins it when it has
// the same colour and starts where the paragraph's lines after its first one start (its first
// line may stand up to three columns in or out). A shorter run ends its paragraph, so a title, a
// name or a line of an address stands alone. Paragraphs are read by the cell they start at, row
// by row; a caption (a paragraph right under a picture, starting within its columns, or right
// under such a caption) is read where its picture begins. The words the game gave for a picture
// (Screen::picture_words) come first. No line is empty.
std::vector<std::string> read_screen_lines(Screen const& screen);

}  // namespace runes
