// The folder is held open for the run, so it cannot be renamed or replaced meanwhile; a live run
// holds its lock file, which the system deletes however the run ends; an earlier run's pictures
// go, and its unfinished ones once their writer is gone.
#include "platform/windows/snapshot_folder.hpp"

#include <windows.h>

#include <vector>

#include "display/platform.hpp"
#include "platform/windows/file_names.hpp"
#include "platform/windows/picture_file.hpp"
#include "platform/windows/png.hpp"
#include "platform/windows/snapshot_ending.hpp"
#include "platform/windows/wide_text.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

constexpr DWORD k_share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void fail(std::string const& message) {
    throw PlatformExit(ExitStatus::platform_failed, message);
}

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Handle() {
        if (valid()) CloseHandle(m_handle);
    }
    Handle(Handle const&) = delete;
    Handle& operator=(Handle const&) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }

private:
    HANDLE m_handle;
};

bool is_folder(std::wstring const& path) {
    DWORD const attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder and the parents it lacks; empty when made, or there already, else why not.
std::string make_folders(std::wstring const& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return {};
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) {
        std::size_t const separator = path.find_last_of(L"\\/");
        std::wstring const parent =
            separator == std::wstring::npos ? L"" : path.substr(0, separator);
        if (parent.empty() || parent == path) return system_message(error);
        if (std::string const failure = make_folders(parent); !failure.empty()) return failure;
        if (CreateDirectoryW(path.c_str(), nullptr)) return {};
        error = GetLastError();
    }
    if (is_folder(path)) return {};  // there already, or a drive's root
    return error == ERROR_ALREADY_EXISTS ? "it is a file, not a folder" : system_message(error);
}

// Made with its parents if missing, then held: others may read and write in it, not move it.
HANDLE open_folder(std::string const& name, std::wstring const& path, std::string const& quoted) {
    if (std::string const unfit = unfit_name(name, NameUse::folder); !unfit.empty())
        fail(folder_not_made_message(quoted, unfit));
    if (std::string const failure = make_folders(path); !failure.empty())
        fail(folder_not_made_message(quoted, failure));
    HANDLE const folder =
        CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        fail("cannot open snapshot folder " + quoted + ": " + last_error_message());
    return folder;
}

// The process number the holder wrote into its lock file, if it can be read.
std::optional<std::uint64_t> holder_of(std::wstring const& lock) {
    Handle const file(CreateFileW(lock.c_str(), GENERIC_READ, k_share_all, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    char text[32];
    DWORD got = 0;
    if (!file.valid() || !ReadFile(file.get(), text, sizeof text, &got, nullptr) || got == 0)
        return std::nullopt;
    return lock_holder(std::string_view(text, got));
}

// Held while the run lives: no other run may open it for writing, and the system deletes it when
// the run's handle closes, however the run ends.
HANDLE lock_folder(std::wstring const& folder, std::string const& quoted) {
    std::wstring const lock = path_in(folder, wide_from_utf8(k_snapshot_lock_name));
    HANDLE const file = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION)
            fail(folder_in_use_message(quoted, holder_of(lock)));
        fail("cannot lock snapshot folder " + quoted + ": " + last_error_message());
    }
    std::string const text = lock_text(GetCurrentProcessId());
    DWORD written = 0;
    SetEndOfFile(file);
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return file;
}

// Whether the process that wrote a temporary picture has ended. A process before us that had our
// number is gone too.
bool writer_gone(std::uint64_t process) {
    if (process == GetCurrentProcessId()) return true;
    Handle const writer(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process)));
    if (!writer.valid()) return GetLastError() == ERROR_INVALID_PARAMETER;
    return WaitForSingleObject(writer.get(), 0) == WAIT_OBJECT_0;
}

// Only files and links with the names a run writes go; a link goes itself, never what it points
// to. An entry that vanishes meanwhile (removed by its owner) is no fault.
void remove_earlier_pictures(std::wstring const& folder, std::string const& quoted) {
    WIN32_FIND_DATAW found{};
    HANDLE const listing = FindFirstFileW(path_in(folder, L"*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE)
        fail("cannot read snapshot folder " + quoted + ": " + last_error_message());
    do {
        EarlierEntryRule const rule = earlier_entry(utf8_from_wide(found.cFileName));
        if (rule.what == EarlierEntry::kept) continue;
        bool const folder_entry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                  !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if (folder_entry) continue;
        if (rule.what == EarlierEntry::removed_when_writer_gone && !writer_gone(rule.writer))
            continue;
        std::wstring const entry = path_in(folder, found.cFileName);
        if (!DeleteFileW(entry.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
            std::string const why = last_error_message();
            FindClose(listing);
            fail("cannot remove the earlier picture " + quote(utf8_from_wide(entry)) + ": " + why);
        }
    } while (FindNextFileW(listing, &found));
    DWORD const ended = GetLastError();
    FindClose(listing);
    if (ended != ERROR_NO_MORE_FILES)
        fail("cannot read snapshot folder " + quoted + ": " + system_message(ended));
}

class WindowsSnapshotFolder final : public SnapshotFolder {
public:
    explicit WindowsSnapshotFolder(std::string const& name)
        : m_name(name),
          m_path(wide_from_utf8(name)),
          m_folder(open_folder(m_name, m_path, quoted())),
          m_lock(lock_folder(m_path, quoted())) {
        remove_earlier_pictures(m_path, quoted());
    }

    std::string write_screen(std::string const& name, Screen const& screen) override {
        std::string const failure = m_encoder.encode_screen(screen, m_png);
        return failure.empty() ? write(name) : failure;
    }
    std::string write_picture(std::string const& name, std::span<std::uint32_t const> words,
                              Size size) override {
        std::string const failure = m_encoder.encode_picture(words, size, m_png);
        return failure.empty() ? write(name) : failure;
    }
    std::string rename(std::string const& from, std::string const& to) override {
        std::wstring const source = path_in(m_path, wide_from_utf8(from));
        std::wstring const target = path_in(m_path, wide_from_utf8(to));
        return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)
                   ? std::string()
                   : last_error_message();
    }
    std::string quoted() const override { return quote(m_name); }

private:
    // The last picture encoded, under `name`.
    std::string write(std::string const& name) {
        SnapshotEnding::Writing const writing(m_ending, temporary_path(m_path, name));
        return write_file_whole(m_path, name, m_png);
    }

    std::string m_name;
    std::wstring m_path;
    Handle m_folder;
    Handle m_lock;
    PngEncoder m_encoder;
    std::vector<std::uint8_t> m_png;  // the last picture's bytes, kept for the next one's room
    SnapshotEnding m_ending;
};

}  // namespace

std::unique_ptr<SnapshotFolder> open_snapshot_folder(std::string const& path) {
    return std::make_unique<WindowsSnapshotFolder>(path);
}

}  // namespace runes
