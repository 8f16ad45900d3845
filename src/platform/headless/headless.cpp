// Headless platform: one picture per key wait into the snapshot folder, named so that the
// folder's names sort as the waits came.
#include "platform/headless/headless.hpp"

#include <string>

namespace runes {

HeadlessPlatform::HeadlessPlatform(std::unique_ptr<KeySource> keys, Clock clock,
                                   std::unique_ptr<SnapshotFolder> snapshots,
                                   std::optional<SnapshotPicture> picture)
    : m_keys(std::move(keys)),
      m_clock(clock),
      m_snapshots(std::move(snapshots)),
      m_digits(snapshot_digits(m_keys->most_keys())) {
    if (picture) {
        m_scaler.emplace(picture->size, picture->shape);
        m_picture.resize(static_cast<std::size_t>(picture->size.width) * picture->size.height);
    }
}

HeadlessPlatform::HeadlessPlatform(std::vector<unsigned char> keys, Clock clock,
                                   std::unique_ptr<SnapshotFolder> snapshots)
    : HeadlessPlatform(std::make_unique<KeyList>(std::move(keys)), clock, std::move(snapshots)) {}

void HeadlessPlatform::present(Screen const& screen) {
    ++m_waits;
    if (!m_snapshots) return;
    if (number_width(m_waits) > m_digits) widen_earlier_names(number_width(m_waits));
    std::string const name = snapshot_name(m_waits, m_digits);
    std::string failure;
    if (m_scaler) {
        m_scaler->draw(screen, m_picture, m_scaler->output().width);
        failure = m_snapshots->write_picture(name, m_picture, m_scaler->output());
    } else {
        failure = m_snapshots->write_screen(name, screen);
    }
    if (!failure.empty())
        throw PlatformExit(ExitStatus::platform_failed, "cannot write snapshot " + name + " in " +
                                                            m_snapshots->quoted() + ": " + failure);
}

// A script read live has outgrown its names: the pictures so far take the wider names, so that
// the folder's names still sort as the numbers do.
void HeadlessPlatform::widen_earlier_names(int digits) {
    for (std::size_t number = 1; number < m_waits; ++number) {
        std::string const from = snapshot_name(number, m_digits);
        if (std::string const failure = m_snapshots->rename(from, snapshot_name(number, digits));
            !failure.empty())
            throw PlatformExit(
                ExitStatus::platform_failed,
                "cannot rename snapshot " + from + " in " + m_snapshots->quoted() + ": " + failure);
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
