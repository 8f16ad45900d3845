// Headless platform: snapshots are numbered 0001.png, 0002.png, ... one per key wait.
#include "platform/headless.hpp"

#include <cstdio>
#include <string>
#include <system_error>

#include "platform/png.hpp"

namespace runes {
namespace {

std::string snapshot_name(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "%04zu.png", number);
    return name;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(std::vector<unsigned char> keys, Clock clock,
                                   std::optional<std::filesystem::path> snapshot_dir,
                                   std::optional<SnapshotPicture> picture)
    : m_keys(keys.begin(), keys.end()), m_clock(clock), m_snapshot_dir(std::move(snapshot_dir)) {
    if (picture) {
        m_scaler.emplace(picture->size, picture->shape);
        m_picture.resize(static_cast<std::size_t>(picture->size.width) * picture->size.height);
    }
    if (!m_snapshot_dir) return;
    std::error_code error;
    std::filesystem::create_directories(*m_snapshot_dir, error);
    if (error || !std::filesystem::is_directory(*m_snapshot_dir))
        throw PlatformExit(ExitStatus::platform_failed, "cannot create snapshot folder '" + m_snapshot_dir->string() +
                                  "': " + (error ? error.message() : "not a folder"));
}

void HeadlessPlatform::present(Screen const& screen) {
    ++m_waits;
    if (!m_snapshot_dir) return;
    std::filesystem::path const path = *m_snapshot_dir / snapshot_name(m_waits);
    std::string failure;
    if (m_scaler) {
        m_scaler->draw(screen, m_picture, m_scaler->output().width);
        failure = write_picture_png(path, m_picture, m_scaler->output());
    } else {
        failure = write_screen_png(path, screen);
    }
    if (!failure.empty())
        throw PlatformExit(ExitStatus::platform_failed, "cannot write snapshot '" + path.string() + "': " + failure);
}

unsigned char HeadlessPlatform::next_key() {
    if (m_keys.empty()) throw PlatformExit(ExitStatus::script_ended, "");
    unsigned char const key = m_keys.front();
    m_keys.pop_front();
    return key;
}

}  // namespace runes
