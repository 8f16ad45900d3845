// The window system's connection under SDL (X11 or Wayland), so that the key wait sleeps in one
// poll() on it and on the signal pipe, and wakes for nothing else. Used by the window platform.
#pragma once

#include <SDL.h>

namespace runes {

class DisplayConnection {
public:
    // The connection of the window's video driver; without one (another driver) fd() is -1
    // and the window waits in SDL.
    explicit DisplayConnection(SDL_Window* window);

    int fd() const { return m_fd; }
    bool is_x11() const { return m_x11 != nullptr; }
    // Before sleeping on fd(): false when events have already been read from it into the
    // connection's queue, to be taken by SDL first.
    bool prepare_to_sleep();
    void after_sleep();
    // Whether SDL's "quit" came from a connection that broke rather than from the user.
    bool broken() const;

private:
    struct WaylandCalls;
    void* m_x11 = nullptr;      // Display*
    void* m_wayland = nullptr;  // wl_display*
    WaylandCalls const* m_calls = nullptr;
    bool m_reading = false;
    int m_fd = -1;
};

}  // namespace runes
