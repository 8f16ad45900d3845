// What a key press means to the game in either window (SDL's or the native Wayland one): the
// codes it gives and the window's own commands. Shared by both key translators.
#pragma once

#include <string>

#include "text/key_codes.hpp"

namespace runes {

struct KeyTranslation {
    std::string codes;  // the key codes the event completes, oldest first
    bool toggle_fullscreen = false;
    bool save_screen = false;  // PrintScreen: a picture of the screen, no key for the game
    friend bool operator==(KeyTranslation const&, KeyTranslation const&) = default;
};

// Each character of a typed text as its code page 437 code, 0 for one the set lacks; malformed
// bytes are no character and give nothing.
std::string key_codes_of_text(char const* utf8);

}  // namespace runes
