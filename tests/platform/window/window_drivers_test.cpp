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

TEST(VideoDrivers, AnUnreachableDisplayIsNamedWithTheReason) {
    std::vector<std::string> const sdl = {"x11",       "wayland", "KMSDRM",
                                          "offscreen", "dummy",   "evdev"};
    struct Case {
        VideoEnvironment environment;
        char const* drivers;
        char const* sdl_error;
        char const* message;
        char const* x_reason = "";  // why the X display could not be reached, when X alone was tried
    };
    for (Case const& c : {
             Case{{nullptr, ":99", nullptr, nullptr},
                  "x11",
                  "",
                  "cannot open a window on the display ':99' (DISPLAY)"},
             Case{{nullptr, ":1", "wayland-3", "/run"},
                  "x11,wayland",
                  "",
                  "cannot open a window on the display ':1' (DISPLAY) or 'wayland-3' "
                  "(WAYLAND_DISPLAY)"},
             Case{{"bogus", ":0", nullptr, nullptr},
                  "bogus",
                  "",
                  "cannot open a window with SDL_VIDEODRIVER=bogus: SDL has no such video driver "
                  "(it has x11, wayland, KMSDRM)"},
             Case{{"kmsdrm", nullptr, nullptr, nullptr},
                  "kmsdrm",
                  "",
                  "cannot open a window with SDL_VIDEODRIVER=kmsdrm: it cannot reach a display"},
             Case{{"x11", ":77", nullptr, nullptr},
                  "x11",
                  "",
                  "cannot open a window with SDL_VIDEODRIVER=x11: it cannot reach ':77' (DISPLAY)"},
             Case{{"x11", nullptr, nullptr, nullptr},
                  "x11",
                  "",
                  "cannot open a window with SDL_VIDEODRIVER=x11: it cannot reach an X display "
                  "(DISPLAY is not set)"},
             Case{{"wayland", nullptr, "gone", "/run"},
                  "wayland",
                  "",
                  "cannot open a window with SDL_VIDEODRIVER=wayland: it cannot reach 'gone' "
                  "(WAYLAND_DISPLAY)"},
             Case{{"x11", ":0", nullptr, nullptr},
                  "x11",
                  "No available video device",
                  "cannot open a window with SDL_VIDEODRIVER=x11: No available video device"},
             Case{{nullptr, ":99", nullptr, nullptr},
                  "x11",
                  "No available video device",
                  "cannot open a window on the display ':99' (DISPLAY): no X server answers there",
                  "no X server answers there"},
             Case{{"x11", ":99", nullptr, nullptr},
                  "x11",
                  "No available video device",
                  "cannot open a window with SDL_VIDEODRIVER=x11 on the display ':99' (DISPLAY): "
                  "the X server there refused the connection",
                  "the X server there refused the connection"},
             Case{{"bogus", ":99", nullptr, nullptr},
                  "bogus",
                  "",
                  "cannot open a window with SDL_VIDEODRIVER=bogus: SDL has no such video driver "
                  "(it has x11, wayland, KMSDRM)",
                  "no X server answers there"},
         })
        EXPECT_EQ(unreachable_display(c.environment, c.drivers, c.sdl_error, sdl, c.x_reason),
                  c.message);
}

TEST(VideoDrivers, TheNativeWaylandWindowWhereAWaylandDisplayIsNamedAndSdlIsNotTold) {
    struct Case {
        VideoEnvironment environment;  // SDL_VIDEODRIVER, DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR
        WindowSystem system;
    };
    for (Case const& c : {
             Case{{nullptr, ":0", "wayland-0", "/run/user/1"}, WindowSystem::native_wayland},
             Case{{nullptr, nullptr, "/tmp/w/wayland-2", nullptr}, WindowSystem::native_wayland},
             Case{{nullptr, ":0", nullptr, "/run/user/1"}, WindowSystem::sdl},
             Case{{nullptr, ":0", "wayland-0", nullptr}, WindowSystem::sdl},
             Case{{"x11", ":0", "wayland-0", "/run/user/1"}, WindowSystem::sdl},
             Case{{"wayland", nullptr, "wayland-0", "/run/user/1"}, WindowSystem::sdl_on_wayland},
             Case{{"x11,wayland", ":0", "wayland-0", "/run/user/1"}, WindowSystem::sdl},
         })
        EXPECT_EQ(choose_window_system(c.environment), c.system);
}

}  // namespace
}  // namespace runes
