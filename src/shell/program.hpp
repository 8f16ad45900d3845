// The program: start-up sequence, then the main menu loop until the exit page sets the quit flag.
// shell/main builds one around a Console; tests drive it with a scripted platform.
#pragma once

#include <string>

#include "display/console.hpp"
#include "readings/rune_draw.hpp"

namespace runes {

class Program {
public:
    explicit Program(Console& console) : m_console(console) {}

    void run();       // start-up, then passes until the quit flag is 1
    void start_up();  // clear, title page, rune chart
    void run_pass();  // menu page, one key, one action

    float quit_flag() const { return m_quit_flag; }
    std::string const& menu_key() const { return m_menu_key; }

private:
    void show_how_to();
    void run_one_rune();
    void run_three_rune();
    void run_six_rune();
    void show_bibliography();
    void show_history();
    void show_exit();

    struct MenuEntry {
        char const* key;
        void (Program::*action)();
    };
    static MenuEntry const k_dispatch_table[7];

    Console& m_console;
    RuneDraw m_rune_draw;  // one generator for the whole run; each reading continues it
    float m_quit_flag = 0.0f;
    std::string m_menu_key;
};

}  // namespace runes
