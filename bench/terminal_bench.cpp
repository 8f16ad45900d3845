// What a terminal present costs and writes, and how long a key press takes to come back as the
// next page. The game's own pages on the way "title, chart, menu, 2, intro, rune page, menu":
//   BM_ReadPicture/PAGE     reading the screen's cells (text, Braille)
//   BM_Present/PAGE         reading and encoding it from the page before, as present does;
//                           counters: bytes from the page before and onto a cleared terminal,
//                           in 16, 256 and 24-bit colour
//   BM_PresentOnPty/PAGE    TerminalPlatform::present on a pseudo-terminal, write included,
//                           alternating with the page before
//   BM_KeyToLastByte        a key typed on the pseudo-terminal to the last byte of the next
//                           page written, the whole game in between (manual time)
//   BM_StartToTitle/KIND    a game's start to the title page written, TERM=xterm: the terminal
//                           asked what it shows, answering at once as xterm does, or silent
// Run: make bench, or build/bench/bench_terminal --benchmark_filter=Present
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "display/console.hpp"
#include "platform/posix/system_clock.hpp"
#include "platform/terminal/terminal.hpp"
#include "platform/terminal/terminal_picture.hpp"
#include "shell/program.hpp"
#include "support/pseudo_terminal.hpp"
#include "support/played_pages.hpp"

namespace runes {
namespace {

using Clock = std::chrono::steady_clock;

struct Page {
    std::string name;
    Screen screen;
};

std::vector<Page> game_pages() {
    std::vector<Screen> const frames = runes::testing::played_pages("  2  ");
    char const* const names[] = {"title", "chart", "menu", "intro", "rune_page", "menu_again"};
    std::vector<Page> pages;
    for (std::size_t i = 0; i < frames.size() && i < std::size(names); ++i)
        pages.push_back({names[i], frames[i]});
    return pages;
}

PictureReader const k_reader(CharacterSet::braille);

std::size_t bytes_between(Screen const* previous, Screen const& next, ColourDepth depth) {
    PictureEncoder encoder(depth);
    encoder.forget();
    if (previous) encoder.encode(k_reader.read(*previous));
    return encoder.encode(k_reader.read(next)).size();
}

void read_picture(benchmark::State& state, PictureReader const& reader, Screen const& screen) {
    for (auto _ : state) {
        TerminalPicture const picture = reader.read(screen);
        benchmark::DoNotOptimize(&picture);
    }
}

void present(benchmark::State& state, Screen const* previous, Screen const& screen) {
    PictureEncoder encoder(ColourDepth::palette256);
    TerminalPicture const before = previous ? k_reader.read(*previous) : TerminalPicture{};
    for (auto _ : state) {
        state.PauseTiming();
        encoder.forget();
        if (previous) encoder.encode(before);
        state.ResumeTiming();
        std::string const bytes = encoder.encode(k_reader.read(screen));
        benchmark::DoNotOptimize(bytes.data());
    }
    struct Depth {
        char const* name;
        ColourDepth depth;
    };
    for (Depth const& d : {Depth{"16", ColourDepth::standard16},
                           {"256", ColourDepth::palette256},
                           {"24bit", ColourDepth::truecolour}}) {
        state.counters[std::string("whole_") + d.name] =
            static_cast<double>(bytes_between(nullptr, screen, d.depth));
        if (previous)
            state.counters[std::string("changes_") + d.name] =
                static_cast<double>(bytes_between(previous, screen, d.depth));
    }
}

TerminalTraits utf8_256_colours() {
    return {Encoding::utf8, TerminalFont::braille, ColourDepth::palette256};
}

void present_on_pty(benchmark::State& state, Screen const& previous, Screen const& screen) {
    testing::PseudoTerminal pty;
    TerminalPlatform platform(pty.slave(), pty.slave(), utf8_256_colours(), runes::system_clock());
    platform.enter_graphics();
    platform.present(previous);
    for (auto _ : state) {
        platform.present(screen);
        state.PauseTiming();
        platform.present(previous);
        state.ResumeTiming();
    }
}

// The game plays on the pseudo-terminal in a thread of its own; each present it makes is
// timed as it returns, which is when its last byte has been written.
class TimedPlatform final : public Platform {
public:
    explicit TimedPlatform(Platform& inner) : m_inner(inner) {}
    void enter_graphics() override { m_inner.enter_graphics(); }
    void present(Screen const& screen) override {
        m_inner.present(screen);
        std::lock_guard lock(m_mutex);
        m_presented = Clock::now();
        ++m_presents;
        m_changed.notify_all();
    }
    unsigned char next_key() override { return m_inner.next_key(); }
    TimeOfDay time_of_day() override { return m_inner.time_of_day(); }

    // When present number `count` returned.
    Clock::time_point wait_for_present(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_presents >= count; });
        return m_presented;
    }

private:
    Platform& m_inner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Clock::time_point m_presented;
    int m_presents = 0;
};

void BM_KeyToLastByte(benchmark::State& state) {
    testing::PseudoTerminal pty;
    TerminalPlatform terminal(pty.slave(), pty.slave(), utf8_256_colours(),
                              runes::system_clock(TimeOfDay{12, 0, 30, 0}));
    TimedPlatform timed(terminal);
    std::thread game([&timed] {
        Console console(timed);
        Program program(console);
        try {
            program.run();
        } catch (PlatformExit const&) {
        }
    });
    int presents = 1;
    timed.wait_for_present(presents);
    auto press = [&](char key) {
        auto const typed = Clock::now();
        pty.type(std::string(1, key));
        return std::chrono::duration<double>(timed.wait_for_present(++presents) - typed).count();
    };
    press(' ');
    press(' ');
    // The one-rune reading and back, over and over: menu -> intro -> rune page -> menu.
    char const keys[] = {'2', ' ', ' '};
    std::size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(press(keys[next]));
        next = (next + 1) % std::size(keys);
    }
    while (next != 0) {
        press(keys[next]);
        next = (next + 1) % std::size(keys);
    }
    pty.type("7 ");
    game.join();
}

// From the platform's making to the title's last byte, the questions of the start included.
void start_to_title(benchmark::State& state, testing::PseudoTerminal::Answers const& answers) {
    Screen const title = runes::testing::played_pages("").front();
    std::optional<TerminalTraits> const traits =
        terminal_traits({.term = "xterm", .locale = "C.UTF-8"});
    for (auto _ : state) {
        testing::PseudoTerminal pty;
        pty.answer_requests(answers);
        TerminalPlatform platform(pty.slave(), pty.slave(), *traits, runes::system_clock());
        platform.enter_graphics();
        platform.present(title);
    }
}

void register_benchmarks() {
    static std::vector<Page> const pages = game_pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        Screen const* previous = i > 0 ? &pages[i - 1].screen : nullptr;
        Screen const& screen = pages[i].screen;
        benchmark::RegisterBenchmark(
            ("BM_ReadPicture/" + pages[i].name).c_str(),
            [&screen](benchmark::State& s) { read_picture(s, k_reader, screen); });
        // The Linux console's stand-ins: box-drawing lines and shapes matched cell by cell.
        benchmark::RegisterBenchmark(("BM_ReadConsolePicture/" + pages[i].name).c_str(),
                                     [&screen](benchmark::State& s) {
                                         static PictureReader const console(CharacterSet::console);
                                         read_picture(s, console, screen);
                                     });
        benchmark::RegisterBenchmark(
            ("BM_Present/" + pages[i].name).c_str(),
            [previous, &screen](benchmark::State& s) { present(s, previous, screen); });
        if (previous)
            benchmark::RegisterBenchmark(
                ("BM_PresentOnPty/" + pages[i].name).c_str(),
                [previous, &screen](benchmark::State& s) { present_on_pty(s, *previous, screen); });
    }
    benchmark::RegisterBenchmark("BM_KeyToLastByte", BM_KeyToLastByte)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(3000);
    for (auto const& [kind, answers] : {
             std::pair<char const*, testing::PseudoTerminal::Answers>{
                 "answering", {{"\x1b[>c", "\x1b[>41;379;0c"}, {"\x1b[c", "\x1b[?64;1;2c"}}},
             {"silent", {}},
         })
        benchmark::RegisterBenchmark(
            (std::string("BM_StartToTitle/") + kind).c_str(),
            [answers = answers](benchmark::State& s) { start_to_title(s, answers); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
}

}  // namespace
}  // namespace runes

int main(int argc, char** argv) {
    runes::register_benchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
