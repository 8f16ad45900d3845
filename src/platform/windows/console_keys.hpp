// Turns the console's key events into the game's key codes, one code per key press, by the same
// rules as the window. Used by the console platform; a pure state machine, so tests feed it
// recorded events.
#pragma once

#include <windows.h>

#include <string>

#include "platform/windows/virtual_keys.hpp"

namespace runes {

class ConsoleKeyTranslator {
public:
    // The codes the event gives, oldest first: none for a key's release, a modifier or a dead
    // key; one per repeat for a key held down.
    std::string translate(KEY_EVENT_RECORD const& key);

private:
    std::string codes_of_press(KEY_EVENT_RECORD const& key);

    TypedCharacters m_typed;
};

}  // namespace runes
