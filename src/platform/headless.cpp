// Headless platform: snapshots are numbered 0001.png, 0002.png, ... one per key wait, with more
// digits when the script is long enough to need them.
#include "platform/headless.hpp"

#include <algorithm>
#include <system_error>

#include "platform/png.hpp"
#include "platform/printable.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;

bool written_by_us(std::string const& file_name) {
    std::optional<std::string> const picture = picture_of_temporary(file_name);
    return is_snapshot_name(picture ? *picture : file_name);
}

// Digits enough to write `number`, four at least.
int number_width(std::size_t number) {
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return std::max(digits, 4);
}

}  // namespace

std::string snapshot_name(std::size_t number, int digits) {
    std::string name = std::to_string(number);
    if (name.size() < static_cast<std::size_t>(digits))
        name.insert(0, static_cast<std::size_t>(digits) - name.size(), '0');
    return name + ".png";
}

int snapshot_digits(std::optional<std::size_t> most_keys) {
    // Every key is taken after a wait, and one more wait finds the script ended. A script of
    // unknown length starts at four digits; present() widens the names as the run grows.
    return number_width(most_keys ? *most_keys + 1 : 0);
}

bool is_snapshot_name(std::string_view file_name) {
    if (!file_name.ends_with(".png")) return false;
    std::string_view const number = file_name.substr(0, file_name.size() - 4);
    return number.size() >= 4 &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

HeadlessPlatform::HeadlessPlatform(std::unique_ptr<KeySource> keys, Clock clock,
                                   std::optional<fs::path> snapshot_dir,
                                   std::optional<SnapshotPicture> picture)
    : m_keys(std::move(keys)),
      m_clock(clock),
      m_snapshot_dir(std::move(snapshot_dir)),
      m_digits(snapshot_digits(m_keys->most_keys())) {
    if (picture) {
        m_scaler.emplace(picture->size, picture->shape);
        m_picture.resize(static_cast<std::size_t>(picture->size.width) * picture->size.height);
    }
    if (!m_snapshot_dir) return;
    std::error_code error;
    fs::create_directories(*m_snapshot_dir, error);
    if (error || !fs::is_directory(*m_snapshot_dir))
        throw PlatformExit(ExitStatus::platform_failed,
                           "cannot create snapshot folder " + quote(m_snapshot_dir->string()) +
                               ": " + (error ? error.message() : "not a folder"));
    remove_earlier_pictures();
}

HeadlessPlatform::HeadlessPlatform(std::vector<unsigned char> keys, Clock clock,
                                   std::optional<fs::path> snapshot_dir)
    : HeadlessPlatform(std::make_unique<KeyList>(std::move(keys)), clock, std::move(snapshot_dir)) {
}

// The folder holds this run's pictures only. Only files and links with the names this program
// writes go; a link goes itself, never what it points to.
void HeadlessPlatform::remove_earlier_pictures() const {
    std::error_code error;
    for (fs::directory_iterator entry(*m_snapshot_dir, error), end; !error && entry != end;
         entry.increment(error)) {
        fs::file_type const type = entry->symlink_status(error).type();
        if (error) break;
        if ((type != fs::file_type::regular && type != fs::file_type::symlink) ||
            !written_by_us(entry->path().filename().string()))
            continue;
        fs::remove(entry->path(), error);
        if (error)
            throw PlatformExit(ExitStatus::platform_failed, "cannot remove the earlier picture " +
                                                                quote(entry->path().string()) +
                                                                ": " + error.message());
    }
    if (error)
        throw PlatformExit(ExitStatus::platform_failed, "cannot read snapshot folder " +
                                                            quote(m_snapshot_dir->string()) + ": " +
                                                            error.message());
}

void HeadlessPlatform::present(Screen const& screen) {
    ++m_waits;
    if (!m_snapshot_dir) return;
    if (number_width(m_waits) > m_digits) widen_earlier_names(number_width(m_waits));
    std::string const name = snapshot_name(m_waits, m_digits);
    fs::path const path = *m_snapshot_dir / name;
    std::string failure;
    if (m_scaler) {
        m_scaler->draw(screen, m_picture, m_scaler->output().width);
        failure = write_picture_png(path, m_picture, m_scaler->output());
    } else {
        failure = write_screen_png(path, screen);
    }
    if (!failure.empty())
        throw PlatformExit(ExitStatus::platform_failed, "cannot write snapshot " + name + " in " +
                                                            quote(m_snapshot_dir->string()) + ": " +
                                                            failure);
}

// A script read live has outgrown its names: the pictures so far take the wider names, so that
// the folder's names still sort as the numbers do.
void HeadlessPlatform::widen_earlier_names(int digits) {
    for (std::size_t number = 1; number < m_waits; ++number) {
        fs::path const from = *m_snapshot_dir / snapshot_name(number, m_digits);
        std::error_code error;
        fs::rename(from, *m_snapshot_dir / snapshot_name(number, digits), error);
        if (error)
            throw PlatformExit(ExitStatus::platform_failed,
                               "cannot rename snapshot " + quote(from.string()) + ": " +
                                   error.message());
    }
    m_digits = digits;
}

unsigned char HeadlessPlatform::next_key() {
    std::optional<unsigned char> key;
    try {
        key = m_keys->next_key();
    } catch (KeyScriptError const& error) {
        throw PlatformExit(ExitStatus::usage_error, error.what());
    }
    if (!key) throw PlatformExit(ExitStatus::script_ended, "");
    return *key;
}

}  // namespace runes
