// The window's frame around its surface: the compositor's own (xdg-decoration, as KDE and
// wlroots desktops draw it) through plain xdg-shell, else one drawn by libdecor where the
// compositor leaves it to the client (GNOME, Weston). Used by the Wayland window.
#pragma once

#include <memory>
#include <string>

#include "display/picture_layout.hpp"

struct wl_surface;

namespace runes {

class WaylandDisplay;

// What the frame tells the window; called while the display's events are dispatched.
class FrameEvents {
public:
    virtual ~FrameEvents() = default;
    // The compositor's size for the content, else the window's own choice (its last floating
    // size), in the window's units; the content must be drawn at that size before the next
    // commit.
    virtual void configured(Size content, bool fullscreen) = 0;
    virtual void close_asked() = 0;
    // The size to take when the compositor leaves it to the window.
    virtual Size floating_size() const = 0;
};

class WaylandFrame {
public:
    virtual ~WaylandFrame() = default;
    virtual void set_title(std::string const& title) = 0;
    virtual void set_min_size(Size size) = 0;
    virtual void set_fullscreen(bool fullscreen) = 0;
    // Shows the window; the first configure follows.
    virtual void map() = 0;
    // Why the frame cannot go on (libdecor found the compositor unfit), else empty.
    virtual std::string failure() const { return {}; }
};

std::unique_ptr<WaylandFrame> make_wayland_frame(WaylandDisplay& display, wl_surface* surface,
                                                 FrameEvents& events);

}  // namespace runes
