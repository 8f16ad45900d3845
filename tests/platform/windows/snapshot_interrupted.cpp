// Test helper: Ctrl+C while a headless run writes a picture. A thread writes a large picture of
// noise into the snapshot folder FOLDER; as soon as its temporary file is there, Ctrl+C comes
// to the console. The run must then end with the system's status for Ctrl+C, the picture
// written whole and no temporary file left. Run under Wine in tmux by
// tests/e2e/windows/snapshot_interrupted.sh, as Ctrl+C needs a console.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/snapshot_folder.hpp"
#include "platform/windows/wide_text.hpp"

namespace {

bool temporary_is_there(std::wstring const& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE const listing = FindFirstFileW((folder + L"\\.*.tmp").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return false;
    FindClose(listing);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::unique_ptr<runes::SnapshotFolder> const folder = runes::open_snapshot_folder(argv[1]);
    runes::Size const size{1024, 1024};  // noise: a PNG of 3 MB, long enough to be caught writing
    std::vector<std::uint32_t> noise(static_cast<std::size_t>(size.width) * size.height);
    std::mt19937 random(1);
    for (std::uint32_t& pixel : noise)
        pixel = 0xFF000000u | (random() & 0xFFFFFFu);
    std::thread writer([&] { folder->write_picture("0001.png", noise, size); });
    std::wstring const where = runes::wide_from_utf8(argv[1]);
    while (!temporary_is_there(where))
        Sleep(0);
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        std::fprintf(stderr, "no Ctrl+C: %s\n", runes::last_error_message().c_str());
        return 4;
    }
    writer.join();
    Sleep(5000);  // the run ends meanwhile, by the system's hand
    std::fprintf(stderr, "the run outlived its Ctrl+C\n");
    return 5;
}
