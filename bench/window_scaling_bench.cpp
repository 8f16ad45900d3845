// The cost of scaling the screen to the window: a whole frame at common sizes, and the rows a key
// press changes (the menu, then the one-rune reading's intro). Run:
// build/bench/bench_window_scaling
#include <benchmark/benchmark.h>

#include <vector>

#include "display/screen.hpp"
#include "display/picture_scaler.hpp"
#include "support/played_pages.hpp"

namespace runes {
namespace {

// The title, the chart, the menu and the one-rune reading's intro page.
std::vector<Screen> const& pages() {
    static std::vector<Screen> const frames = runes::testing::played_pages("  2");
    return frames;
}

void BM_ScaleWholeFrame(benchmark::State& state) {
    Size const output{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    PictureScaler scaler(output, PixelShape::tall);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(output.width) * output.height);
    Screen const& menu = pages().at(2);
    for (auto _ : state) {
        scaler.draw(menu, pixels, output.width);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_ScaleWholeFrame)
    ->ArgNames({"width", "height"})
    ->Args({640, 480})
    ->Args({1001, 777})
    ->Args({1280, 960})
    ->Args({1920, 1080})
    ->Args({2880, 2160})
    ->Unit(benchmark::kMicrosecond);

// What the window redraws after the key at the menu: only the rows the intro page changed.
void BM_ScaleMenuToIntro(benchmark::State& state) {
    Size const output{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    PictureScaler scaler(output, PixelShape::tall);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(output.width) * output.height);
    Screen const& menu = pages().at(2);
    Screen const& intro = pages().at(3);
    scaler.draw(menu, pixels, output.width);
    for (auto _ : state) {
        scaler.draw_rows(intro, changed_rows(menu, intro), pixels, output.width);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_ScaleMenuToIntro)
    ->ArgNames({"width", "height"})
    ->Args({1280, 960})
    ->Args({2880, 2160})
    ->Unit(benchmark::kMicrosecond);

// The scaler's tables for a window size, made when the window opens or changes size.
void BM_PrecomputeForASize(benchmark::State& state) {
    Size const output{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    for (auto _ : state) {
        PictureScaler scaler(output, PixelShape::tall);
        benchmark::DoNotOptimize(&scaler);
    }
}
BENCHMARK(BM_PrecomputeForASize)
    ->ArgNames({"width", "height"})
    ->Args({1001, 777})
    ->Args({1280, 960})
    ->Args({2560, 1920})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace runes

BENCHMARK_MAIN();
