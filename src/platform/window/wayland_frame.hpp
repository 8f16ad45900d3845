// The window's xdg-shell toplevel and its frame: the compositor's own where it offers one
// (xdg-decoration, as KDE and wlroots desktops do), else the title bar the window draws itself
// (GNOME, Weston). Used by the Wayland window.
#pragma once

#include <cstdint>
#include <string>

#include "display/picture_layout.hpp"

struct wl_surface;
struct wl_seat;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace runes {

class WaylandDisplay;

// What the frame tells the window; called while the display's events are dispatched.
class FrameEvents {
public:
    virtual ~FrameEvents() = default;
    // The content's size (the window's less its title bar), the compositor's or else the
    // window's own choice; it must be drawn at that size before the next commit.
    virtual void configured(Size content, bool fullscreen) = 0;
    virtual void close_asked() = 0;
    // The content's size to take when the compositor leaves it to the window.
    virtual Size floating_size() const = 0;
};

class WaylandFrame {
public:
    WaylandFrame(WaylandDisplay& display, wl_surface* surface, FrameEvents& events);
    ~WaylandFrame();
    WaylandFrame(WaylandFrame const&) = delete;
    WaylandFrame& operator=(WaylandFrame const&) = delete;

    void set_title(std::string const& title);
    std::string const& title() const { return m_title; }
    void set_min_size(Size content);
    void set_fullscreen(bool fullscreen);
    void map();  // the first configure follows

    // The rows above the content, in the window's units: the bar the window draws, else 0.
    int title_height() const;
    bool active() const { return m_active; }
    // Counts changes to what the bar shows (title, activity), so that buffers redraw it.
    unsigned bar_version() const { return m_bar_version; }
    // A button pressed on the bar at x, y (window units) of a bar that wide.
    void pressed_on_bar(wl_seat* seat, std::uint32_t serial, std::uint32_t button, double x,
                        double y, int width);
    void released_on_bar(std::uint32_t button, double x, double y, int width);
    // A press in the content's bottom right corner resizes the window.
    void resize_from_corner(wl_seat* seat, std::uint32_t serial);

    struct Listeners;

private:
    void apply_min_size();

    FrameEvents& m_events;
    wl_surface* m_surface;
    xdg_surface* m_xdg_surface = nullptr;
    xdg_toplevel* m_toplevel = nullptr;
    zxdg_toplevel_decoration_v1* m_decoration = nullptr;
    std::string m_title;
    Size m_min{0, 0};
    int m_width = 0;  // the last configure's, 0 when left to the window
    int m_height = 0;
    bool m_fullscreen = false;
    bool m_active = false;
    bool m_draws_bar = true;  // until the compositor says it draws the frame
    bool m_close_pressed = false;
    unsigned m_bar_version = 1;
};

}  // namespace runes
