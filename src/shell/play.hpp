// The game from its first page to the way it ended, over the platform that a system's entry file
// builds. Every system plays through here: shell/run for the systems with a command line, the
// page's entry file for the browser.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "display/platform.hpp"
#include "readings/reading.hpp"

namespace runes {

// Builds the platform; throws PlatformExit when it cannot start.
using PlatformMaker = std::function<std::unique_ptr<Platform>()>;

struct GameEnd {
    int status;           // the program's exit status
    std::string message;  // the one line to tell, once the platform is gone; empty: none
};

// Builds the platform inside the game, so that a platform that cannot start ends it as a lost one
// does; the observer, when given, hears of every reading finished.
GameEnd play(PlatformMaker const& make_platform, ReadingObserver* observer = nullptr);

}  // namespace runes
