// The window's costs on a real display: key press to the next page presented, presenting alone,
// and start-up to the title page shown. Needs $DISPLAY; run by bench/window_bench.sh on Xvfb.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "display/console.hpp"
#include "platform/window.hpp"
#include "shell/menu_pages.hpp"

namespace runes {
namespace {

WindowSettings settings_at(int scale, PixelShape shape) {
    return {scale, StartMode::windowed, shape};
}

// A key press as SDL delivers it from the window system: key down, its text, key up.
void press_key(char character) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym = {SDL_SCANCODE_A, character, 0, 0};
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_TEXTINPUT;
    event.text.text[0] = character;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_KEYUP;
    event.key.keysym = {SDL_SCANCODE_A, character, 0, 0};
    SDL_PushEvent(&event);
}

std::unique_ptr<WindowPlatform> open_window(benchmark::State& state, WindowSettings settings) {
    try {
        auto platform = std::make_unique<WindowPlatform>(settings, Clock(TimeOfDay{12, 0, 0, 0}));
        platform->enter_graphics();
        return platform;
    } catch (PlatformExit const& exit) {
        state.SkipWithError(exit.what());
        return nullptr;
    }
}

// From the key press to the menu page drawn and presented, as after every key at the menu.
void BM_KeyToPresent(benchmark::State& state) {
    auto const shape = state.range(1) ? PixelShape::square : PixelShape::tall;
    std::unique_ptr<WindowPlatform> platform =
        open_window(state, settings_at(state.range(0), shape));
    if (!platform) return;
    Console console(*platform);
    console.set_mode();
    for (auto _ : state) {
        state.PauseTiming();
        press_key('a');
        state.ResumeTiming();
        benchmark::DoNotOptimize(platform->next_key());
        show_main_menu_page(console);
        platform->present(console.screen());
    }
}
BENCHMARK(BM_KeyToPresent)
    ->ArgNames({"scale", "square"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// SDL video, the window, the renderer and the title page's first picture.
void BM_StartUpToTitlePage(benchmark::State& state) {
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        std::unique_ptr<WindowPlatform> platform =
            open_window(state, settings_at(2, PixelShape::tall));
        if (!platform) return;
        Console console(*platform);
        console.clear_screen();
        console.set_mode();
        console.set_colour(5, 7);
        console.locate(7, 14);
        console.print_text("                  RUNE ORVEX!");
        platform->present(console.screen());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StartUpToTitlePage)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace runes

BENCHMARK_MAIN();
