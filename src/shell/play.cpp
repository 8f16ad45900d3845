// The platform lives only inside the try, so it is torn down before anyone speaks.
#include "shell/play.hpp"

#include <exception>

#include "display/console.hpp"
#include "shell/program.hpp"

namespace runes {

GameEnd play(PlatformMaker const& make_platform, ReadingObserver* observer) {
    try {
        std::unique_ptr<Platform> platform = make_platform();
        Console console(*platform);
        Program program(console, observer);
        program.run();
    } catch (PlatformExit const& exit) {
        // The platform is gone by now, so the terminal is the user's again when we speak.
        return {exit.exit_status(), exit.what()};
    } catch (std::exception const& error) {
        // Unwinding destroys the platform, so even an unforeseen error leaves the terminal whole.
        return {exit_code(ExitStatus::platform_failed), error.what()};
    }
    return {exit_code(ExitStatus::played), ""};
}

}  // namespace runes
