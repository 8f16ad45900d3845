// The browser's entry: no command line, for the page is the platform; the clock is the one the
// page's address asks for.
#include <memory>
#include <optional>

#include "platform/web/web.hpp"
#include "shell/play.hpp"

int main() {
    std::optional<runes::Clock> const clock = runes::page_clock();
    if (!clock) return runes::exit_code(runes::ExitStatus::usage_error);
    return runes::play([&] { return std::make_unique<runes::WebPlatform>(*clock); }).status;
}
