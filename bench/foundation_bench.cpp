// Drawing and snapshot costs: a whole menu page against a bare memset of the screen, one text
// line, one long diagonal and one PNG snapshot. Run: make bench
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "display/console.hpp"
#include "platform/posix/png.hpp"
#include "shell/menu_pages.hpp"

namespace runes {
namespace {

class NullPlatform final : public Platform {
public:
    void enter_graphics() override {}
    void present(Screen const&) override {}
    unsigned char next_key() override { return ' '; }
    TimeOfDay time_of_day() override { return {12, 0, 0, 0}; }
};

void BM_ClearScreenMemset(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(k_screen_width) * k_screen_height);
    for (auto _ : state) {
        std::memset(pixels.data(), 0, pixels.size());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearScreenMemset);

void BM_MainMenuPage(benchmark::State& state) {
    NullPlatform platform;
    Console console(platform);
    console.set_mode();
    for (auto _ : state) {
        show_main_menu_page(console);
        benchmark::DoNotOptimize(console.screen().pixels().data());
    }
}
BENCHMARK(BM_MainMenuPage);

void BM_PrintText80(benchmark::State& state) {
    Screen screen;
    screen.set_mode();
    std::string const line(80, 'M');
    for (auto _ : state) {
        screen.locate(10, 1);
        screen.print_text(line);
        benchmark::DoNotOptimize(screen.pixels().data());
    }
}
BENCHMARK(BM_PrintText80);

void BM_DrawLongDiagonal(benchmark::State& state) {
    Screen screen;
    screen.set_mode();
    for (auto _ : state) {
        draw_line(screen, {0, 0}, {639, 349}, 5);
        benchmark::DoNotOptimize(screen.pixels().data());
    }
}
BENCHMARK(BM_DrawLongDiagonal);

void BM_Snapshot(benchmark::State& state) {
    NullPlatform platform;
    Console console(platform);
    console.set_mode();
    show_main_menu_page(console);
    auto const path = std::filesystem::temp_directory_path() / "runes-bench-snapshot.png";
    for (auto _ : state) {
        std::string const failure = write_screen_png(path, console.screen());
        if (!failure.empty()) state.SkipWithError(failure.c_str());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace runes

BENCHMARK_MAIN();
