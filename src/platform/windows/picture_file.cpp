// CREATE_NEW never opens what is already there; a temporary of our name is a leftover of a
// process that had our number before, and is removed first.
#include "platform/windows/picture_file.hpp"

#include <windows.h>

#include "platform/headless/snapshot_folder.hpp"
#include "platform/windows/wide_text.hpp"
#include "text/path_text.hpp"

namespace runes {
namespace {

HANDLE create_new(std::filesystem::path const& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS &&
        DeleteFileW(path.c_str()))
        file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return file;
}

std::string write_all(HANDLE file, std::span<std::uint8_t const> bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        DWORD const piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 24));
        if (!WriteFile(file, bytes.data(), piece, &written, nullptr)) return last_error_message();
        if (written == 0) return "nothing could be written";
        bytes = bytes.subspan(written);
    }
    return {};
}

}  // namespace

std::string write_file_whole(std::filesystem::path const& path,
                             std::span<std::uint8_t const> bytes) {
    std::filesystem::path const temporary =
        path.parent_path() /
        path_from_utf8(temporary_name(utf8_of_path(path.filename()), GetCurrentProcessId()));
    HANDLE const file = create_new(temporary);
    if (file == INVALID_HANDLE_VALUE) return last_error_message();
    std::string failure = write_all(file, bytes);
    if (!CloseHandle(file) && failure.empty()) failure = last_error_message();
    if (failure.empty() && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        failure = last_error_message();
    if (!failure.empty()) DeleteFileW(temporary.c_str());  // never leave half a picture behind
    return failure;
}

}  // namespace runes
