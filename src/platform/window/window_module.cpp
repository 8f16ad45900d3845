// The window module's two exported names; everything else in it stays hidden.
#include "platform/window/window_module.hpp"

#include "platform/window/window.hpp"

#ifndef RUNES_VERSION
#define RUNES_VERSION "unknown"
#endif

extern "C" {

__attribute__((visibility("default"))) extern char const runes_window_module_version[];
char const runes_window_module_version[] = RUNES_VERSION;

__attribute__((visibility("default"))) runes::Platform* runes_make_window_platform(
    runes::WindowSettings const& settings, runes::Clock clock) {
    return new runes::WindowPlatform(settings, clock);
}
}
