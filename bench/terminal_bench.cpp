// Bytes the terminal platform writes per present, and what working out a picture costs: every
// page the game shows on the way "title, chart, menu, 2, the reading's pages, menu", plus two
// drawings shaped like the rune chart and a rune page. Run: make bench. Counters: first (onto a
// cleared terminal), unchanged (the same picture again), after_previous (from the page before).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "display/console.hpp"
#include "display/drawing.hpp"
#include "platform/terminal_picture.hpp"
#include "shell/program.hpp"

namespace runes {
namespace {

// Keeps the screen of every key wait; ends the game when its keys run out.
class RecordingPlatform final : public Platform {
public:
    explicit RecordingPlatform(std::string keys) : m_keys(std::move(keys)) {}
    void enter_graphics() override {}
    void present(Screen const& screen) override { m_screens.push_back(screen); }
    unsigned char next_key() override {
        if (m_next == m_keys.size()) throw PlatformExit(ExitStatus::played, "");
        return static_cast<unsigned char>(m_keys[m_next++]);
    }
    TimeOfDay time_of_day() override { return {12, 0, 30, 0}; }
    std::vector<Screen> const& screens() const { return m_screens; }

private:
    std::string m_keys;
    std::size_t m_next = 0;
    std::vector<Screen> m_screens;
};

std::vector<Screen> game_screens() {
    RecordingPlatform platform("  2  ");
    Console console(platform);
    Program program(console);
    try {
        program.run();
    } catch (PlatformExit const&) {
    }
    return platform.screens();
}

// 24 framed cells of line figures with a name under each, as the chart lays out its runes.
Screen chart_like_screen() {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    for (int rune = 0; rune < 24; ++rune) {
        int const left = 16 + (rune % 8) * 78;
        int const top = 20 + (rune / 8) * 110;
        draw_line(screen, {left, top}, {left + 60, top + 80}, 14, LineKind::box);
        draw_line(screen, {left + 30, top + 10}, {left + 30, top + 70}, 11);
        draw_line(screen, {left + 30, top + 20}, {left + 50, top + 35}, 11);
        draw_line(screen, {left + 30, top + 40}, {left + 10, top + 55}, 11);
        screen.locate(8 + (rune / 8) * 8, 3 + (rune % 8) * 10);
        screen.print_text("Name");
    }
    return screen;
}

// A reading frame with a rune drawn in its glyph box, a heading and meaning lines over it.
Screen rune_page_like_screen() {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    draw_line(screen, {465, 50}, {555, 162}, 14, LineKind::box);
    draw_line(screen, {40, 200}, {120, 300}, 14, LineKind::filled_box);
    draw_line(screen, {150, 200}, {230, 300}, 14, LineKind::box);
    draw_line(screen, {500, 60}, {500, 150}, 11);
    draw_line(screen, {500, 60}, {530, 90}, 11);
    draw_line(screen, {500, 90}, {530, 120}, 11);
    screen.locate(3, 10);
    screen.print_text("1.Possessions ");
    for (int line = 0; line < 7; ++line) {
        screen.locate(5 + line, 5);
        screen.print_text("Meaning text of a rune, broken by hand to fit its column.");
    }
    screen.set_colour(14, 7);
    screen.locate(23, 2);
    screen.print_text("Press spacebar to continue");
    return screen;
}

std::size_t bytes_between(Screen const* previous, Screen const& next, ColourDepth depth) {
    PictureEncoder encoder(depth);
    encoder.forget();
    if (previous) encoder.encode(PictureReader(CharacterSet::braille).read(*previous));
    return encoder.encode(PictureReader(CharacterSet::braille).read(next)).size();
}

void measure_page(benchmark::State& state, Screen const* previous, Screen const& screen) {
    PictureEncoder encoder(ColourDepth::standard16);
    for (auto _ : state) {
        encoder.forget();
        std::string const bytes = encoder.encode(PictureReader(CharacterSet::braille).read(screen));
        benchmark::DoNotOptimize(bytes.data());
    }
    encoder.forget();
    state.counters["first"] =
        static_cast<double>(encoder.encode(PictureReader(CharacterSet::braille).read(screen)).size());
    state.counters["unchanged"] =
        static_cast<double>(encoder.encode(PictureReader(CharacterSet::braille).read(screen)).size());
    state.counters["first_24bit"] =
        static_cast<double>(bytes_between(nullptr, screen, ColourDepth::truecolour));
    if (previous)
        state.counters["after_previous"] =
            static_cast<double>(bytes_between(previous, screen, ColourDepth::standard16));
}

void register_benchmarks() {
    static std::vector<Screen> const screens = game_screens();
    char const* const first_pages[] = {"1_title", "2_chart", "3_menu"};
    for (std::size_t i = 0; i < screens.size(); ++i) {
        Screen const* previous = i > 0 ? &screens[i - 1] : nullptr;
        std::string const page = i < 3 ? first_pages[i] : std::to_string(i + 1) + "_after_key_2";
        benchmark::RegisterBenchmark(("BM_Present/" + page).c_str(),
                                     [previous, &screen = screens[i]](benchmark::State& state) {
                                         measure_page(state, previous, screen);
                                     });
    }
    static Screen const chart = chart_like_screen();
    static Screen const rune_page = rune_page_like_screen();
    benchmark::RegisterBenchmark("BM_Present/chart_like_drawing", [](benchmark::State& state) {
        measure_page(state, nullptr, chart);
    });
    benchmark::RegisterBenchmark("BM_Present/rune_page_like_drawing", [](benchmark::State& state) {
        measure_page(state, nullptr, rune_page);
    });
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
