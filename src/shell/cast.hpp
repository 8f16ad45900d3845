// `runes cast [1|3|6]`: one reading printed instead of played, drawn by the game's own RuneDraw
// from the same clock, so it names the runes the game would. Called by shell/run.
#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "display/clock.hpp"
#include "display/platform.hpp"
#include "display/system_services.hpp"
#include "readings/reading.hpp"
#include "readings/rune_draw.hpp"

namespace runes {

enum class CastFormat { text, json };

struct CastOptions {
    ReadingKind kind = ReadingKind::one_rune;
    CastFormat format = CastFormat::text;
    std::optional<TimeOfDay> clock;
    std::optional<std::filesystem::path> journal;
};

// The arguments after the word "cast"; throws UsageError.
CastOptions parse_cast_options(std::span<char const* const> arguments);

// One rune per position, the clock read before each as the game reads it before each page.
Reading cast_reading(ReadingKind kind, RuneDraw& rune_draw, Clock const& clock);

// The whole command; returns the exit code.
int run_cast(std::span<char const* const> arguments, SystemServices& system);

}  // namespace runes
