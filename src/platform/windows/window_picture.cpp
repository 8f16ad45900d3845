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

// The folder, or the system's reason why there is none.
std::string pictures_folder(std::wstring& folder) {
    wchar_t* path = nullptr;
    HRESULT const result = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &path);
    if (SUCCEEDED(result)) folder = path;
    CoTaskMemFree(path);
    if (FAILED(result))
        return "there is no Pictures folder: " + system_message(static_cast<unsigned long>(result));
    return {};
}

bool exists(std::wstring const& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

SavedPicture save_screen_picture(Screen const& screen, PngEncoder& encoder) {
    SavedPicture saved;
    std::wstring folder;
    saved.failure = pictures_folder(folder);
    saved.folder = utf8_from_wide(folder);
    if (!saved.failure.empty()) return saved;
    std::vector<std::uint8_t> png;
    saved.failure = encoder.encode_screen(screen, png);
    if (!saved.failure.empty()) return saved;
    std::string const name =
        free_picture_name(read_windows_clock(), [&folder](std::string const& name) {
            return exists(path_in(folder, wide_from_utf8(name)));
        });
    saved.failure = write_file_whole(folder, name, png);
    if (saved.failure.empty()) saved.path = utf8_from_wide(path_in(folder, wide_from_utf8(name)));
    return saved;
}

}  // namespace runes
