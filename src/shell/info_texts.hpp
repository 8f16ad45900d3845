// The texts of the how-to, bibliography and history pages, one string per text row.
// Read by shell/info_pages; each block is printed downward from the cell its page gives it.
#pragma once

#include <array>
#include <string_view>

namespace runes {

// Rows 4-11 from column 5 of the how-to page.
inline constexpr std::array<std::string_view, 8> k_how_to_text = {
    "   Pick one of the three readings at the main menu: 2 draws a single",
    "rune, 3 draws three, and 4 draws six runes and lays them out as a",
    "cross.  Before you begin, keep a question clearly in mind.  The runes",
    "may answer it, or they may speak to some other concern that matters",
    "more.  Take your time over each screen and read the meanings slowly.",
    "Press the space bar to go on to the next screen; after the last one",
    "it takes you back to the main menu.  For further reading choose 5,",
    "for history choose 6; 7 ends the game.",
};

// Rows 4-8 from column 5 of bibliography page 1.
inline constexpr std::array<std::string_view, 5> k_bibliography_preface = {
    "The explanations in this game have been kept short and positive:",
    "each rune is shown from its helpful side, to encourage rather than",
    "to alarm.  For readers who wish to go further, here are the books",
    "consulted in writing it.  Each of them says much more about the",
    "runes than fits here.",
};

// Rows 10-20 from column 10 of bibliography page 1: five books by surname, the rest of an
// entry indented three blanks.  Publisher and year are given only where they are certain.
inline constexpr std::array<std::string_view, 11> k_bibliography_books_1 = {
    "Aswynn, Freya.  Leaves of Yggdrasil: Runes, Gods,",
    "   Magic, Feminine Mysteries, and Folklore.",
    "Blum, Ralph H.  The Book of Runes: A Handbook for the",
    "   Use of an Ancient Oracle: The Viking Runes.  1982.",
    "Dickins, Bruce.  Runic and Heroic Poems of the Old",
    "   Teutonic Peoples.  Cambridge University Press.",
    "Elliott, Ralph W. V.  Runes: An Introduction.",
    "   Manchester University Press, 1959.",
    "Flowers, Stephen E.  Runes and Magic: Magical",
    "   Formulaic Elements in the Older Runic Tradition.",
    "   Peter Lang, 1986.",
};

// Rows 5-12 from column 10 of bibliography page 2: four more books, in the same order.
inline constexpr std::array<std::string_view, 8> k_bibliography_books_2 = {
    "Howard, Michael.  The Magic of the Runes: Their Origins and",
    "   Occult Power.  Aquarian Press, 1980.",
    "Page, R. I.  Runes.  Reading the Past series.",
    "   British Museum Publications, 1987.",
    "Peschel, Lisa.  A Practical Guide to the Runes: Their Uses",
    "   in Divination and Magick.  Llewellyn Publications, 1989.",
    "Thorsson, Edred.  Futhark: A Handbook of Rune Magic.",
    "   Samuel Weiser, 1984.",
};

// Rows 2-21 from column 5 of history page 1; paragraphs begin at rows 2, 9, 13 and 17.
inline constexpr std::array<std::string_view, 20> k_history_text_1 = {
    "  Runes were the first script the Germanic peoples made their own.",
    "The earliest runic inscriptions were cut in the second century AD, on",
    "the Jutland peninsula and the Danish isles: a comb from the bog of",
    "Vimose, bearing the word harja, dates from about AD 160, and the",
    "spearhead of Ovre Stabu in Norway is hardly younger.  From there the",
    "runes spread through Scandinavia and on to the Goths, the Frisians,",
    "the Alemanni and the Anglo-Saxons, who carried them over to England.",
    "   The row of runes is named the futhark after its first six letters:",
    "f, u, th, a, r and k.  The oldest row, the Elder Futhark, had 24 runes",
    "in three families of eight.  Each rune is thought to have had a name:",
    "the first was fehu, wealth, as later English and Norse poems tell.",
    "   To those who cut them, runes were more than letters.  The word is",
    "akin to Gothic runa, a secret, and the world of these peoples was full",
    "of hidden powers.  Runes were cut on amulets, weapons and stones to",
    "guard, to bless or to curse, often with charm words such as alu.",
    "  Rune lore belonged to people of knowledge.  Some inscriptions name",
    "an erilaz, perhaps a rune master; the sagas tell of the volva, a",
    "seeress who went from farm to farm foretelling fate, and of sorcerers",
    "feared for their spells.  The Roman Tacitus wrote about AD 98 that the",
    "Germans saw something holy and prophetic in women, and heeded them.",
};

// Rows 3-10 from column 5 of history page 2; paragraphs begin at rows 3 and 7.
inline constexpr std::array<std::string_view, 8> k_history_text_2 = {
    "   Rune reading is sometimes called casting the lots, for it is like",
    "the drawing of lots, by which the Germans sought their gods' will.",
    "Tacitus tells how they strewed marked slips of wood on a white cloth,",
    "and a priest read three of them, but he does not call them runes.",
    "   So it is with the three-rune reading.  The first rune stands for",
    "your present situation, where you are now; the second for the process",
    "at work, the problem to be met on the way; the third for the possible",
    "outcome, the goal that may be reached if the path is followed.",
};

// Rows 16-18 from column 5 of history page 2: the count for stones drawn and kept out of the bag.
inline constexpr std::array<std::string_view, 3> k_history_note = {
    "Note: using a set of 24 characters, the traditional three-rune reading",
    "gives 12,144 messages (24 x 23 x 22); this game puts runes back in the",
    "bag.",
};

}  // namespace runes
