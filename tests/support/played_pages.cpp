#include "support/played_pages.hpp"

#include "display/console.hpp"
#include "shell/program.hpp"
#include "support/recording_platform.hpp"

namespace runes::testing {

std::vector<Screen> played_pages(std::string_view keys, TimeOfDay clock) {
    RecordingPlatform platform(keys, clock);
    Console console(platform);
    Program program(console);
    try {
        program.run();
    } catch (PlatformExit const&) {
        // The keys ran out or the game ended: the pages so far are the ones asked for.
    }
    return platform.frames();
}

}  // namespace runes::testing
