// The key-down rules in the order they apply: modifiers alone, PrintScreen, Alt+F4, Alt+Enter,
// keys with a fixed code, Alt, Ctrl; everything else types text.
#include "platform/windows/window_keys.hpp"

#include <windows.h>

#include "platform/windows/virtual_keys.hpp"
#include "text/key_codes.hpp"

namespace runes {

// Sorts each key-down by the first rule that matches, so the order of the tests is part of the
// result. A press that types text is only marked as such; its codes come later from typed(), which
// shares m_typed with character().
KeyDecision WindowKeyTranslator::key_down(unsigned virtual_key, bool repeat, HeldModifiers held) {
    if (is_modifier_key(virtual_key) || virtual_key == VK_SNAPSHOT) return {};
    bool const alt_gr = held.alt && held.ctrl;
    if (held.alt && !held.ctrl && virtual_key == VK_F4) return {KeyAction::system_key, {}};
    // Tested ahead of the fixed codes, which would turn Enter with Alt into no code. Repeats do
    // nothing, or holding the keys would flip the mode back and forth.
    if (held.alt && virtual_key == VK_RETURN)
        return repeat ? KeyDecision{} : KeyDecision{KeyAction::toggle_fullscreen, {}};
    if (std::optional<unsigned char> const fixed = fixed_key_code(virtual_key))
        return {KeyAction::codes,
                std::string(1, static_cast<char>(held.alt ? k_key_none : *fixed))};
    // AltGr passes this test and the next, and so reaches the text rule.
    if (held.alt && !alt_gr) return {KeyAction::codes, std::string(1, k_key_none)};
    if (held.ctrl && !alt_gr)
        return {KeyAction::codes, std::string(1, static_cast<char>(control_key_code(virtual_key)))};
    return {KeyAction::typed_text, {}};
}

bool WindowKeyTranslator::key_up(unsigned virtual_key) {
    return virtual_key == VK_SNAPSHOT;
}

std::string WindowKeyTranslator::character(wchar_t typed) {
    return m_typed.feed(typed);
}

std::string WindowKeyTranslator::typed(TypedMessages const& messages) {
    // An arrow still counts as one press this way, while a dead key gives an empty string.
    if (messages.characters.empty() && !messages.dead_key) return std::string(1, k_key_none);
    std::string codes;
    for (wchar_t const unit : messages.characters)
        codes += m_typed.feed(unit);
    return codes;
}

}  // namespace runes
