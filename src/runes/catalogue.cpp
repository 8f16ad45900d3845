// The table of the 24 rune records, in rune-number order, and find_rune, the way into it.
// The rune page and the rune chart read it; the texts and figures come from the .inc files.
#include "runes/catalogue.hpp"

#include <array>
#include <cstdlib>

namespace runes {
namespace {

#include "runes/rune_meanings.inc"
#include "runes/rune_strokes.inc"

// clang-format off
constexpr std::array<RuneRecord, rune_count> k_runes = {{
//   No. chart name  page label  rune heading       meaning text   glyph strokes  chart strokes
    { 1, "Fehu",     "FEHU",     "1.Possessions ",  k_meaning_1,   k_glyph_1,     k_chart_1},
    { 2, "Uruz",     "URUZ",     "2.Strength",      k_meaning_2,   k_glyph_2,     k_chart_2},
    { 3, "Purisaz",  "PURISAZ",  "3.Gateway ",      k_meaning_3,   k_glyph_3,     k_chart_3},
    { 4, "Ansuz",    "ANSUZ",    "4.Signals ",      k_meaning_4,   k_glyph_4,     k_chart_4},
    { 5, "Raidho",   "RAIDO",    "5.Journey ",      k_meaning_5,   k_glyph_5,     k_chart_5},
    { 6, "Kaunaz",   "KAUNAZ",   "6.Opening ",      k_meaning_6,   k_glyph_6,     k_chart_6},
    { 7, "Gebo",     "GEBO",     "7.Partnership ",  k_meaning_7,   k_glyph_7,     k_chart_7},
    { 8, "Wunjo",    "WUNJO",    "8.Joy ",          k_meaning_8,   k_glyph_8,     k_chart_8},
    { 9, "Hagalaz",  "HAGALAZ",  "9.Disruption ",   k_meaning_9,   k_glyph_9,     k_chart_9},
    {10, "Naupiz",   "NAUPIZ",   "10.Constraint",   k_meaning_10,  k_glyph_10,    k_chart_10},
    {11, "Isa",      "ISA",      "11.Standstill",   k_meaning_11,  k_glyph_11,    k_chart_11},
    {12, "Jera",     "JERA",     "12.Harvest",      k_meaning_12,  k_glyph_12,    k_chart_12},
    {13, "Eihwaz",   "EIHWAZ",   "13.Defense",      k_meaning_13,  k_glyph_13,    k_chart_13},
    {14, "Pethro",   "PERTHRO",  "14.Initiation",   k_meaning_14,  k_glyph_14,    k_chart_14},
    {15, "Algiz",    "ALGIZ",    "15.Protection",   k_meaning_15,  k_glyph_15,    k_chart_15},
    {16, "Sowilo",   "SOWILO",   "16.Wholeness",    k_meaning_16,  k_glyph_16,    k_chart_16},
    {17, "Teiwaz",   "TEIWAZ",   "17. Warrior",     k_meaning_17,  k_glyph_17,    k_chart_17},
    {18, "Berkana",  "BERKANA",  "18. Growth",      k_meaning_18,  k_glyph_18,    k_chart_18},
    {19, "Ehwaz",    "EHWAZ",    "19. Movement",    k_meaning_19,  k_glyph_19,    k_chart_19},
    {20, "Mannaz",   "MANNAZ",   "20.The Self ",    k_meaning_20,  k_glyph_20,    k_chart_20},
    {21, "Laguz",    "LAGUZ",    "21.Flow ",        k_meaning_21,  k_glyph_21,    k_chart_21},
    {22, "Inguz",    "INGUZ",    "22.Fertility ",   k_meaning_22,  k_glyph_22,    k_chart_22},
    {23, "Dagaz",    "DAGAZ",    "23.Retreat ",     k_meaning_23,  k_glyph_23,    k_chart_23},
    {24, "Opila",    "OPILA",    "24.Breakthrough", k_meaning_24,  k_glyph_24,    k_chart_24},
}};
// clang-format on

}  // namespace

RuneRecord const& find_rune(int rune_number) {
    // Only a caller's bug can pass another number; stop rather than read past the table.
    if (rune_number < 1 || rune_number > rune_count) std::abort();
    return k_runes[static_cast<std::size_t>(rune_number - 1)];
}

}  // namespace runes
