// The folder is held open for the run, so it cannot be renamed or replaced meanwhile; a live run
// holds its lock file, which the system deletes however the run ends; an earlier run's pictures
// go, and its unfinished ones once their writer is gone.
#include "platform/windows/snapshot_folder.hpp"

#include <windows.h>

#include <system_error>
#include <vector>

#include "display/platform.hpp"
#include "platform/windows/device_names.hpp"
#include "platform/windows/picture_file.hpp"
#include "platform/windows/png.hpp"
#include "platform/windows/wide_text.hpp"
#include "text/path_text.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;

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

// Made with its parents if missing, then held: others may read and write in it, not move it.
HANDLE open_folder(fs::path const& path, std::string const& quoted) {
    if (names_a_device(path))
        fail("cannot create snapshot folder " + quoted + ": it is a device name, not a folder");
    std::error_code error;
    fs::create_directories(path, error);
    if (error || !fs::is_directory(path))
        fail("cannot create snapshot folder " + quoted + ": " +
             (error ? error.message() : "not a folder"));
    HANDLE const folder =
        CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        fail("cannot open snapshot folder " + quoted + ": " + last_error_message());
    return folder;
}

// The process number the holder wrote into its lock file, if it can be read.
std::optional<std::uint64_t> holder_of(fs::path const& lock) {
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
HANDLE lock_folder(fs::path const& folder, std::string const& quoted) {
    fs::path const lock = folder / k_snapshot_lock_name;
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
void remove_earlier_pictures(fs::path const& folder, std::string const& quoted) {
    WIN32_FIND_DATAW found{};
    HANDLE const listing = FindFirstFileW((folder / L"*").c_str(), &found);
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
        fs::path const entry = folder / found.cFileName;
        if (!DeleteFileW(entry.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
            std::string const why = last_error_message();
            FindClose(listing);
            fail("cannot remove the earlier picture " + quote(utf8_of_path(entry)) + ": " + why);
        }
    } while (FindNextFileW(listing, &found));
    DWORD const ended = GetLastError();
    FindClose(listing);
    if (ended != ERROR_NO_MORE_FILES)
        fail("cannot read snapshot folder " + quoted + ": " + system_message(ended));
}

class WindowsSnapshotFolder final : public SnapshotFolder {
public:
    explicit WindowsSnapshotFolder(fs::path path)
        : m_path(std::move(path)),
          m_folder(open_folder(m_path, quoted())),
          m_lock(lock_folder(m_path, quoted())) {
        remove_earlier_pictures(m_path, quoted());
    }

    std::string write_screen(std::string const& name, Screen const& screen) override {
        std::string const failure = m_encoder.encode_screen(screen, m_png);
        return failure.empty() ? write_file_whole(m_path / path_from_utf8(name), m_png) : failure;
    }
    std::string write_picture(std::string const& name, std::span<std::uint32_t const> words,
                              Size size) override {
        std::string const failure = m_encoder.encode_picture(words, size, m_png);
        return failure.empty() ? write_file_whole(m_path / path_from_utf8(name), m_png) : failure;
    }
    std::string rename(std::string const& from, std::string const& to) override {
        fs::path const source = m_path / path_from_utf8(from);
        fs::path const target = m_path / path_from_utf8(to);
        return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)
                   ? std::string()
                   : last_error_message();
    }
    std::string quoted() const override { return quote(utf8_of_path(m_path)); }

private:
    fs::path m_path;
    Handle m_folder;
    Handle m_lock;
    PngEncoder m_encoder;
    std::vector<std::uint8_t> m_png;  // the last picture's bytes, kept for the next one's room
};

}  // namespace

std::unique_ptr<SnapshotFolder> open_snapshot_folder(std::filesystem::path const& path) {
    return std::make_unique<WindowsSnapshotFolder>(path);
}

}  // namespace runes
