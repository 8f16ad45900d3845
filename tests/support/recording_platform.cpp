#include "support/recording_platform.hpp"

namespace runes::testing {

unsigned char RecordingPlatform::next_key() {
    if (m_keys.empty()) throw PlatformExit(ExitStatus::script_ended, "");
    unsigned char const key = m_keys.front();
    m_keys.pop_front();
    return key;
}

}  // namespace runes::testing
