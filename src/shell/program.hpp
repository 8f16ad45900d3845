// The program: start-up sequence, then the main menu loop until the exit page sets the quit flag.
// shell/play builds one around a Console; tests drive it with a scripted platform.
#pragma once

#include <string>

#include "display/console.hpp"
#include "readings/reading.hpp"
#include "readings/rune_draw.hpp"

namespace runes {

class Program {
public:
    // The observer, when given, hears of every reading finished; it must outlive the Program.
    explicit Program(Console& console, ReadingObserver* observer = nullptr)
        : m_console(console), m_observer(observer) {}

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
    void finished(Reading const& reading);

    struct MenuEntry {
        char const* key;
        void (Program::*action)();
    };
    static MenuEntry const k_dispatch_table[7];

    Console& m_console;
    ReadingObserver* m_observer;
    RuneDraw m_rune_draw;  // one generator for the whole run; each reading continues it
    float m_quit_flag = 0.0f;
    std::string m_menu_key;
};

}  // namespace runes
