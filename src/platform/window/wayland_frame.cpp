// Each configure is acknowledged at once and reported with the content's size, so that the
// window's next commit matches it.
#include "platform/window/wayland_frame.hpp"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>

#include "platform/window/title_bar.hpp"
#include "platform/window/wayland_display.hpp"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace runes {
namespace {

// Turns the compositor's window events into content sizes and close requests for the window, and
// sends the window's wishes back. A configure comes in two steps: the toplevel event only stores
// size and states, and the surface event that ends the sequence acknowledges them and reports the
// content's size. Whether the window draws its own bar depends on the decoration mode, and that
// choice feeds the content's height and the minimum size. Presses and releases on the bar become
// moves, resizes, the window menu or a close request.
constexpr char k_app_id[] = "runes";

}  // namespace

struct WaylandFrame::Listeners {
    static WaylandFrame& of(void* data) { return *static_cast<WaylandFrame*>(data); }

    static void configure_toplevel(void* data, xdg_toplevel*, std::int32_t width,
                                   std::int32_t height, wl_array* states) {
        WaylandFrame& self = of(data);
        self.m_width = width;
        self.m_height = height;
        bool fullscreen = false;
        bool active = false;
        auto const* const first = static_cast<std::uint32_t const*>(states->data);
        // The array's size is in bytes, so 8 bytes hold two states. The list is complete each
        // time: a state that is absent is off.
        for (auto const* state = first; state < first + states->size / sizeof *state; ++state) {
            fullscreen = fullscreen || *state == XDG_TOPLEVEL_STATE_FULLSCREEN;
            active = active || *state == XDG_TOPLEVEL_STATE_ACTIVATED;
        }
        // Only a change of activity alters the bar's look, so a configure that merely resizes
        // leaves the counter alone.
        if (active != self.m_active) ++self.m_bar_version;
        self.m_fullscreen = fullscreen;
        self.m_active = active;
    }
    static void close(void* data, xdg_toplevel*) { of(data).m_events.close_asked(); }
    static constexpr xdg_toplevel_listener k_toplevel = [] {
        xdg_toplevel_listener listener{};
        listener.configure = configure_toplevel;
        listener.close = close;
        return listener;
    }();

    static void configure_surface(void* data, xdg_surface* surface, std::uint32_t serial) {
        WaylandFrame& self = of(data);
        xdg_surface_ack_configure(surface, serial);
        Size content = self.m_events.floating_size();
        // A zero in either direction leaves the size to the window. With its own bar, 800 x 600
        // gives content of 800 x 576, and in fullscreen the full 800 x 600; the floor of 1 keeps a
        // height of 24 or less from giving an empty picture.
        if (self.m_width > 0 && self.m_height > 0)
            content = {self.m_width, std::max(1, self.m_height - self.title_height())};
        self.m_events.configured(content, self.m_fullscreen);
    }
    static constexpr xdg_surface_listener k_surface = {configure_surface};

    static void configure_decoration(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
        WaylandFrame& self = of(data);
        self.m_draws_bar = mode != ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
        // The minimum sent to the compositor includes the bar, so it must be sent again when the
        // bar comes or goes.
        self.apply_min_size();
    }
    static constexpr zxdg_toplevel_decoration_v1_listener k_decoration = {configure_decoration};
};

WaylandFrame::WaylandFrame(WaylandDisplay& display, wl_surface* surface, FrameEvents& events)
    : m_events(events), m_surface(surface) {
    m_xdg_surface = xdg_wm_base_get_xdg_surface(display.wm_base(), surface);
    xdg_surface_add_listener(m_xdg_surface, &Listeners::k_surface, this);
    m_toplevel = xdg_surface_get_toplevel(m_xdg_surface);
    xdg_toplevel_add_listener(m_toplevel, &Listeners::k_toplevel, this);
    xdg_toplevel_set_app_id(m_toplevel, k_app_id);
    // Without a manager no mode event ever comes, and m_draws_bar keeps its initial true.
    if (display.decoration_manager() == nullptr) return;
    m_decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(display.decoration_manager(),
                                                                      m_toplevel);
    zxdg_toplevel_decoration_v1_add_listener(m_decoration, &Listeners::k_decoration, this);
    // This is only a request; the compositor's answer arrives in configure_decoration() and
    // decides.
    zxdg_toplevel_decoration_v1_set_mode(m_decoration,
                                         ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
}

WaylandFrame::~WaylandFrame() {
    // The protocol wants this order: the decoration before its toplevel, the toplevel before its
    // xdg_surface.
    if (m_decoration) zxdg_toplevel_decoration_v1_destroy(m_decoration);
    xdg_toplevel_destroy(m_toplevel);
    xdg_surface_destroy(m_xdg_surface);
}

void WaylandFrame::set_title(std::string const& title) {
    m_title = title;
    ++m_bar_version;
    xdg_toplevel_set_title(m_toplevel, title.c_str());
}

void WaylandFrame::set_min_size(Size content) {
    m_min = content;
    apply_min_size();
}

void WaylandFrame::apply_min_size() {
    // A content minimum of 320 x 200 is sent as 320 x 224 with the bar. Unlike title_height(),
    // this ignores fullscreen, as the minimum is meant for the floating window too.
    int const bar = m_draws_bar ? k_title_bar_height : 0;
    xdg_toplevel_set_min_size(m_toplevel, m_min.width, m_min.height + bar);
}

// m_fullscreen is not touched here: it follows the next configure, since the compositor may
// refuse. The nullptr lets it pick the output.
void WaylandFrame::set_fullscreen(bool fullscreen) {
    if (fullscreen)
        xdg_toplevel_set_fullscreen(m_toplevel, nullptr);
    else
        xdg_toplevel_unset_fullscreen(m_toplevel);
}

void WaylandFrame::map() {
    // xdg-shell wants a first commit without a buffer, so this must come before a picture is
    // attached.
    wl_surface_commit(m_surface);
}

int WaylandFrame::title_height() const {
    return m_draws_bar && !m_fullscreen ? k_title_bar_height : 0;
}

void WaylandFrame::pressed_on_bar(wl_seat* seat, std::uint32_t serial, std::uint32_t button,
                                  double x, double y, int width) {
    if (button == BTN_RIGHT) {
        xdg_toplevel_show_window_menu(m_toplevel, seat, serial, static_cast<std::int32_t>(x),
                                      static_cast<std::int32_t>(y));
        return;
    }
    if (button != BTN_LEFT) return;
    switch (title_bar_part(width, x, y)) {
        case TitleBarPart::close_box:
            // The press only arms the box; closing waits for the release, so sliding off it first
            // cancels. Move and resize start at once, because the compositor takes over the
            // pointer with the press's serial.
            m_close_pressed = true;
            return;
        case TitleBarPart::border:
            xdg_toplevel_resize(m_toplevel, seat, serial, XDG_TOPLEVEL_RESIZE_EDGE_TOP);
            return;
        case TitleBarPart::title:
            xdg_toplevel_move(m_toplevel, seat, serial);
            return;
    }
}

void WaylandFrame::released_on_bar(std::uint32_t button, double x, double y, int width) {
    // The release can land below the bar, in the content, so y is checked as well as the part.
    // Whatever the outcome, the box is disarmed afterwards.
    bool const closes = m_close_pressed && button == BTN_LEFT && y < k_title_bar_height &&
                        title_bar_part(width, x, y) == TitleBarPart::close_box;
    m_close_pressed = false;
    if (closes) m_events.close_asked();
}

void WaylandFrame::resize_from_corner(wl_seat* seat, std::uint32_t serial) {
    xdg_toplevel_resize(m_toplevel, seat, serial, XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT);
}

}  // namespace runes
