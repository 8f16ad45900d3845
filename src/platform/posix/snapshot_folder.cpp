// The folder holds this run's pictures only: the numbered pictures and unfinished temporaries of
// an earlier run go, and nothing else is touched.
#include "platform/posix/snapshot_folder.hpp"

#include <system_error>

#include "display/platform.hpp"
#include "platform/posix/png.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;

bool written_by_us(std::string const& file_name) {
    std::optional<std::string> const picture = picture_of_temporary(file_name);
    return is_snapshot_name(picture ? *picture : file_name);
}

class PosixSnapshotFolder final : public SnapshotFolder {
public:
    explicit PosixSnapshotFolder(fs::path path) : m_path(std::move(path)) {
        std::error_code error;
        fs::create_directories(m_path, error);
        if (error || !fs::is_directory(m_path))
            throw PlatformExit(ExitStatus::platform_failed,
                               "cannot create snapshot folder " + quoted() + ": " +
                                   (error ? error.message() : "not a folder"));
        remove_earlier_pictures();
    }

    std::string write_screen(std::string const& name, Screen const& screen) override {
        return write_screen_png(m_path / name, screen);
    }
    std::string write_picture(std::string const& name, std::span<std::uint32_t const> words,
                              Size size) override {
        return write_picture_png(m_path / name, words, size);
    }
    std::string rename(std::string const& from, std::string const& to) override {
        std::error_code error;
        fs::rename(m_path / from, m_path / to, error);
        return error ? error.message() : std::string();
    }
    std::string quoted() const override { return quote(m_path.string()); }

private:
    // Only files and links with the names this program writes go; a link goes itself, never
    // what it points to.
    void remove_earlier_pictures() const {
        std::error_code error;
        for (fs::directory_iterator entry(m_path, error), end; !error && entry != end;
             entry.increment(error)) {
            fs::file_type const type = entry->symlink_status(error).type();
            if (error) break;
            if ((type != fs::file_type::regular && type != fs::file_type::symlink) ||
                !written_by_us(entry->path().filename().string()))
                continue;
            fs::remove(entry->path(), error);
            if (error)
                throw PlatformExit(ExitStatus::platform_failed,
                                   "cannot remove the earlier picture " +
                                       quote(entry->path().string()) + ": " + error.message());
        }
        if (error)
            throw PlatformExit(ExitStatus::platform_failed,
                               "cannot read snapshot folder " + quoted() + ": " + error.message());
    }

    fs::path m_path;
};

}  // namespace

std::unique_ptr<SnapshotFolder> open_snapshot_folder(std::filesystem::path const& path) {
    return std::make_unique<PosixSnapshotFolder>(path);
}

}  // namespace runes
