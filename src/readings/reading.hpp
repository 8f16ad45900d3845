// What a finished reading drew: its kind and a rune number per position, and the positions'
// names. Returned by the three readings; the Program hands it to a ReadingObserver if it has one.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace runes {

enum class ReadingKind { one_rune, three_rune, six_rune };

struct Reading {
    ReadingKind kind;
    std::vector<int> rune_numbers;  // by position number: the first drawn first
    friend bool operator==(Reading const&, Reading const&) = default;
};

// Told of every reading the player finishes, after the key of its last step.
class ReadingObserver {
public:
    virtual ~ReadingObserver() = default;
    virtual void reading_finished(Reading const& reading) = 0;
};

// The game's own names of the positions, by position number. The one-rune reading's single
// box reads " GOAL", "VS", "PROBLEM" from top to bottom; the frames print the other names.
inline constexpr std::array<std::string_view, 1> k_one_rune_position_names = {"GOAL VS PROBLEM"};
inline constexpr std::array<std::string_view, 3> k_three_rune_position_names = {"You Now",
                                                                                "Problem", "Goal"};
inline constexpr std::array<std::string_view, 6> k_six_rune_position_names = {
    "Significator", "Crossing", "Foundation", "Past", "Overlooking", "Future"};

constexpr std::span<std::string_view const> position_names(ReadingKind kind) {
    switch (kind) {
        case ReadingKind::one_rune:
            return k_one_rune_position_names;
        case ReadingKind::three_rune:
            return k_three_rune_position_names;
        case ReadingKind::six_rune:
            break;
    }
    return k_six_rune_position_names;
}

}  // namespace runes
