// Console operations that reach the platform.
#include "display/console.hpp"

namespace runes {

void Console::set_mode() {
    if (!m_screen.mode_entered()) m_platform.enter_graphics();
    m_screen.set_mode();
}

std::string Console::wait_key() {
    // Everything drawn so far must be visible before the program blocks.
    m_platform.present(m_screen);
    return std::string(1, static_cast<char>(m_platform.next_key()));
}

}  // namespace runes
