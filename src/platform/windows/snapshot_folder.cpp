// The folder holds this run's pictures only: the numbered pictures and unfinished temporaries of
// an earlier run go, and nothing else is touched.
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

bool written_by_us(std::string const& file_name) {
    std::optional<std::string> const picture = picture_of_temporary(file_name);
    return is_snapshot_name(picture ? *picture : file_name);
}

class WindowsSnapshotFolder final : public SnapshotFolder {
public:
    explicit WindowsSnapshotFolder(fs::path path) : m_path(std::move(path)) {
        if (names_a_device(m_path))
            throw PlatformExit(ExitStatus::platform_failed,
                               "cannot create snapshot folder " + quoted() +
                                   ": it is a device name, not a folder");
        std::error_code error;
        fs::create_directories(m_path, error);
        if (error || !fs::is_directory(m_path))
            throw PlatformExit(ExitStatus::platform_failed,
                               "cannot create snapshot folder " + quoted() + ": " +
                                   (error ? error.message() : "not a folder"));
        remove_earlier_pictures();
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
    // Only files and links with the names this program writes go; a link goes itself, never
    // what it points to. An entry that is gone by the time it is removed is no fault.
    void remove_earlier_pictures() const {
        std::error_code error;
        for (fs::directory_iterator entry(m_path, error), end; !error && entry != end;
             entry.increment(error)) {
            fs::file_type const type = entry->symlink_status(error).type();
            if (error) break;
            if ((type != fs::file_type::regular && type != fs::file_type::symlink) ||
                !written_by_us(utf8_of_path(entry->path().filename())))
                continue;
            if (DeleteFileW(entry->path().c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)
                continue;
            throw PlatformExit(ExitStatus::platform_failed, "cannot remove the earlier picture " +
                                                                quote(utf8_of_path(entry->path())) +
                                                                ": " + last_error_message());
        }
        if (error)
            throw PlatformExit(ExitStatus::platform_failed,
                               "cannot read snapshot folder " + quoted() + ": " + error.message());
    }

    fs::path m_path;
    PngEncoder m_encoder;
    std::vector<std::uint8_t> m_png;  // the last picture's bytes, kept for the next one's room
};

}  // namespace

std::unique_ptr<SnapshotFolder> open_snapshot_folder(std::filesystem::path const& path) {
    return std::make_unique<WindowsSnapshotFolder>(path);
}

}  // namespace runes
