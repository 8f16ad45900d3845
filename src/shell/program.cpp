// Start-up, the main loop and its dispatch table.
#include "shell/program.hpp"

#include "readings/one_rune_reading.hpp"
#include "readings/six_rune_reading.hpp"
#include "readings/three_rune_reading.hpp"
#include "runes/rune_chart.hpp"
#include "shell/info_pages.hpp"
#include "shell/menu_pages.hpp"

namespace runes {

Program::MenuEntry const Program::k_dispatch_table[7] = {
    {"1", &Program::show_how_to},       {"2", &Program::run_one_rune},
    {"3", &Program::run_three_rune},    {"4", &Program::run_six_rune},
    {"5", &Program::show_bibliography}, {"6", &Program::show_history},
    {"7", &Program::show_exit},
};

void Program::run() {
    start_up();
    do {
        run_pass();
    } while (m_quit_flag != 1.0f);
}

void Program::start_up() {
    m_console.clear_screen();
    show_title_page(m_console);
    show_rune_chart(m_console);
}

void Program::run_pass() {
    show_main_menu_page(m_console);
    m_menu_key = m_console.wait_key();
    for (MenuEntry const& entry : k_dispatch_table) {
        if (m_menu_key == entry.key) {
            (this->*entry.action)();
            return;
        }
    }
    show_invalid_selection_page(m_console);
}

void Program::show_how_to() {
    show_how_to_page(m_console);
}
void Program::run_one_rune() {
    finished(run_one_rune_reading(m_console, m_rune_draw));
}
void Program::run_three_rune() {
    finished(run_three_rune_reading(m_console, m_rune_draw));
}
void Program::run_six_rune() {
    finished(run_six_rune_reading(m_console, m_rune_draw));
}

void Program::finished(Reading const& reading) {
    if (m_observer) m_observer->reading_finished(reading);
}

void Program::show_bibliography() {
    show_bibliography_page_1(m_console);
    show_bibliography_page_2(m_console);
}

void Program::show_history() {
    show_history_page_1(m_console);
    show_history_page_2(m_console);
}

void Program::show_exit() {
    show_exit_page(m_console, m_quit_flag);
}

}  // namespace runes
