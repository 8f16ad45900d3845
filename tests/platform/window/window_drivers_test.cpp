#include "platform/window/window_drivers.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace runes {
namespace {

std::string outcome(VideoEnvironment const& environment) {
    auto const choice = choose_video_drivers(environment);
    if (auto const* drivers = std::get_if<VideoDrivers>(&choice)) return "try " + drivers->names;
    return "refuse: " + std::get<NoWindow>(choice).why;
}

TEST(VideoDrivers, OnlyDisplaysAPersonCanSeeAndAWaitCanSleepOn) {
    struct Case {
        VideoEnvironment environment;  // SDL_VIDEODRIVER, DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR
        char const* outcome;
    };
    for (Case const& c : {
             Case{{nullptr, ":0", nullptr, "/run/user/1"}, "try x11"},
             Case{{nullptr, ":0", "wayland-0", "/run/user/1"}, "try x11,wayland"},
             Case{{nullptr, "", "wayland-1", "/run/user/1"}, "try wayland"},
             Case{{nullptr, nullptr, "/tmp/w/wayland-2", nullptr}, "try wayland"},
             Case{{"x11", ":0", nullptr, nullptr}, "try x11"},
             Case{{nullptr, ":0", "wayland-0", nullptr}, "try x11"},  // libwayland would complain
             Case{{nullptr, nullptr, nullptr, nullptr},
                  "refuse: cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY is set"},
             Case{{nullptr, nullptr, "wayland-0", nullptr},
                  "refuse: cannot open a window on the Wayland display 'wayland-0': "
                  "XDG_RUNTIME_DIR is not set"},
             Case{{"wayland", nullptr, nullptr, ""},
                  "refuse: cannot open a window on the Wayland display 'wayland-0': "
                  "XDG_RUNTIME_DIR is not set"},
             Case{{"dummy", ":0", nullptr, nullptr},
                  "refuse: cannot open a window: SDL_VIDEODRIVER=dummy shows none; unset it to "
                  "play on the desktop's display"},
             Case{{"x11,offscreen", ":0", nullptr, nullptr},
                  "refuse: cannot open a window: SDL_VIDEODRIVER=x11,offscreen shows none; unset "
                  "it to play on the desktop's display"},
             Case{{"evdev", nullptr, nullptr, nullptr},
                  "refuse: cannot open a window: SDL_VIDEODRIVER=evdev shows none; unset it to "
                  "play on the desktop's display"},
         })
        EXPECT_EQ(outcome(c.environment), c.outcome);
}

TEST(VideoDrivers, AnUnreachableDisplayIsNamed) {
    EXPECT_EQ(unreachable_display({nullptr, ":99", nullptr, nullptr}, "x11"),
              "cannot open a window on the display ':99' (DISPLAY)");
    EXPECT_EQ(
        unreachable_display({nullptr, ":1", "wayland-3", "/run"}, "x11,wayland"),
        "cannot open a window on the display ':1' (DISPLAY) or 'wayland-3' (WAYLAND_DISPLAY)");
    EXPECT_EQ(unreachable_display({"kmsdrm", nullptr, nullptr, nullptr}, "kmsdrm"),
              "cannot open a window with SDL_VIDEODRIVER=kmsdrm");
}

}  // namespace
}  // namespace runes
