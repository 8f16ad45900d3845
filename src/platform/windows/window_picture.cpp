// The known folder rather than a guess: a Pictures folder moved to another drive or to a cloud
// folder is still the one the system names.
#include "platform/windows/window_picture.hpp"

#include <initguid.h>
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#include "platform/windows/picture_file.hpp"
#include "platform/windows/png.hpp"
#include "platform/windows/system_clock.hpp"
#include "platform/windows/wide_text.hpp"
#include "text/path_text.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;

// The folder, or the system's reason why there is none.
std::string pictures_folder(fs::path& folder) {
    wchar_t* path = nullptr;
    HRESULT const result = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &path);
    if (SUCCEEDED(result)) folder = path;
    CoTaskMemFree(path);
    if (FAILED(result))
        return "there is no Pictures folder: " + system_message(static_cast<unsigned long>(result));
    return {};
}

}  // namespace

SavedPicture save_screen_picture(Screen const& screen, PngEncoder& encoder) {
    SavedPicture saved;
    saved.failure = pictures_folder(saved.folder);
    if (!saved.failure.empty()) return saved;
    std::vector<std::uint8_t> png;
    saved.failure = encoder.encode_screen(screen, png);
    if (!saved.failure.empty()) return saved;
    fs::path const path = free_picture_path(saved.folder, read_windows_clock());
    saved.failure = write_file_whole(path, png);
    if (saved.failure.empty()) saved.path = path;
    return saved;
}

}  // namespace runes
