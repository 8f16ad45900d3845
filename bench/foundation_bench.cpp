// Drawing and snapshot costs: a whole menu page against a bare memset of the screen, one text
// line, one long diagonal, and the snapshots of a reading's pages, at the screen's size and
// scaled; and the screen's words in reading order, as the text mode and the page read them.
// Run: make bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/console.hpp"
#include "display/picture_scaler.hpp"
#include "display/screen_reading.hpp"
#include "platform/posix/png.hpp"
#include "platform/posix/snapshot_folder.hpp"
#include "shell/menu_pages.hpp"
#include "support/played_pages.hpp"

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

// The pages of a three-rune reading as a run shows them: the title, the chart, the menu, the
// reading's introduction, its three runes and the menu again.
std::vector<Screen> const& reading_pages() {
    static std::vector<Screen> const frames = runes::testing::played_pages("  3    ");
    return frames;
}

// A folder of the benchmark's own, removed at the end.
class BenchFolder {
public:
    BenchFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("runes-bench-" + std::to_string(::getpid()))) {}
    ~BenchFolder() { std::filesystem::remove_all(m_path); }
    std::filesystem::path const& path() const { return m_path; }
    // The bytes of the pictures in the folder, each page once.
    double bytes_per_picture() const {
        double bytes = 0;
        int pictures = 0;
        for (auto const& entry : std::filesystem::directory_iterator(m_path))
            if (entry.path().extension() == ".png") {
                bytes += static_cast<double>(entry.file_size());
                ++pictures;
            }
        return pictures > 0 ? bytes / pictures : 0;
    }

private:
    std::filesystem::path m_path;
};

// One snapshot of each of the reading's pages through the snapshot folder, as a headless run
// writes them with `write`; the time and the mean size are per snapshot.
template <typename Write>
void snapshot_reading(benchmark::State& state, Write const& write) {
    BenchFolder const folder;
    std::unique_ptr<SnapshotFolder> const snapshots = open_snapshot_folder(folder.path());
    std::vector<Screen> const& pages = reading_pages();
    for (auto _ : state) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::string const failure = write(*snapshots, snapshot_name(i + 1, 4), pages[i]);
            if (!failure.empty()) state.SkipWithError(failure.c_str());
        }
    }
    state.counters["bytes"] = folder.bytes_per_picture();
    state.counters["per_snapshot"] =
        benchmark::Counter(static_cast<double>(state.iterations() * pages.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SnapshotReading(benchmark::State& state) {
    snapshot_reading(state, [](SnapshotFolder& folder, std::string const& name,
                               Screen const& page) { return folder.write_screen(name, page); });
}
BENCHMARK(BM_SnapshotReading)->Unit(benchmark::kMillisecond);

// The same pages at --snapshot-size 1280x960, scaled and written as RGB.
void BM_ScaledSnapshotReading(benchmark::State& state) {
    Size const size{1280, 960};
    PictureScaler scaler(size, PixelShape::tall);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(size.width) * size.height);
    snapshot_reading(state,
                     [&](SnapshotFolder& folder, std::string const& name, Screen const& page) {
                         scaler.draw(page, words, size.width);
                         return folder.write_picture(name, words, size);
                     });
}
BENCHMARK(BM_ScaledSnapshotReading)->Unit(benchmark::kMillisecond);

// The scaled picture's words as RGB, as its writer converts them: a row at a time into a row
// that stays in the cache.
void BM_PictureWordsToRgb(benchmark::State& state) {
    Size const size{1280, 960};
    PictureScaler scaler(size, PixelShape::tall);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(size.width) * size.height);
    scaler.draw(reading_pages().at(4), words, size.width);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(size.width) * 3);
    for (auto _ : state) {
        for (int y = 0; y < size.height; ++y) {
            words_to_rgb(std::span(words).subspan(static_cast<std::size_t>(y) * size.width,
                                                  static_cast<std::size_t>(size.width)),
                         row);
            benchmark::DoNotOptimize(row.data());
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PictureWordsToRgb)->Unit(benchmark::kMicrosecond);

// The title, the chart, the menu, the first history page and a three-rune reading's first rune
// page, each read off the screen as the text platform reads it before every key wait.
void BM_ReadScreenLines(benchmark::State& state) {
    static std::vector<Screen> const pages = runes::testing::played_pages("  6  3 ");
    std::size_t const page = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(read_screen_lines(pages[page]));
}
BENCHMARK(BM_ReadScreenLines)->ArgName("page")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(7)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace runes

BENCHMARK_MAIN();
