// CREATE_NEW never opens what is already there; a temporary of our name is a leftover of a
// process that had our number before, and is removed first.
#include "platform/windows/picture_file.hpp"

#include <windows.h>

#include "platform/headless/snapshot_folder.hpp"
#include "platform/windows/wide_text.hpp"

namespace runes {
namespace {

// Others may delete it while it is written: a run that is ending removes it so.
HANDLE create_new(std::wstring const& path) {
    auto const create = [&path] {
        return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE file = create();
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS &&
        DeleteFileW(path.c_str()))
        file = create();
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

std::wstring temporary_path(std::wstring const& folder, std::string const& name) {
    return path_in(folder, wide_from_utf8(temporary_name(name, GetCurrentProcessId())));
}

std::string write_file_whole(std::wstring const& folder, std::string const& name,
                             std::span<std::uint8_t const> bytes) {
    std::wstring const temporary = temporary_path(folder, name);
    std::wstring const path = path_in(folder, wide_from_utf8(name));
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
