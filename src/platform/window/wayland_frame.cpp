// Two frames behind one interface. Both accept each configure at once with the size the window
// will draw, so that its next commit matches it.
#include "platform/window/wayland_frame.hpp"

#include <libdecor.h>
#include <wayland-client.h>

#include <cstring>

#include "platform/window/wayland_display.hpp"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace runes {
namespace {

constexpr char k_app_id[] = "runes";

Size content_or_floating(int width, int height, FrameEvents const& events) {
    return width > 0 && height > 0 ? Size{width, height} : events.floating_size();
}

// xdg-shell with the compositor's decoration.
class ServerSideFrame final : public WaylandFrame {
public:
    ServerSideFrame(WaylandDisplay& display, wl_surface* surface, FrameEvents& events)
        : m_surface(surface), m_events(events) {
        m_xdg_surface = xdg_wm_base_get_xdg_surface(display.wm_base(), surface);
        xdg_surface_add_listener(m_xdg_surface, &k_surface_listener, this);
        m_toplevel = xdg_surface_get_toplevel(m_xdg_surface);
        xdg_toplevel_add_listener(m_toplevel, &k_toplevel_listener, this);
        xdg_toplevel_set_app_id(m_toplevel, k_app_id);
        m_decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(
            display.decoration_manager(), m_toplevel);
        zxdg_toplevel_decoration_v1_set_mode(m_decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    ~ServerSideFrame() override {
        zxdg_toplevel_decoration_v1_destroy(m_decoration);
        xdg_toplevel_destroy(m_toplevel);
        xdg_surface_destroy(m_xdg_surface);
    }
    void set_title(std::string const& title) override {
        xdg_toplevel_set_title(m_toplevel, title.c_str());
    }
    void set_min_size(Size size) override {
        xdg_toplevel_set_min_size(m_toplevel, size.width, size.height);
    }
    void set_fullscreen(bool fullscreen) override {
        if (fullscreen)
            xdg_toplevel_set_fullscreen(m_toplevel, nullptr);
        else
            xdg_toplevel_unset_fullscreen(m_toplevel);
    }
    void map() override { wl_surface_commit(m_surface); }

private:
    static void configure_toplevel(void* data, xdg_toplevel*, std::int32_t width,
                                   std::int32_t height, wl_array* states) {
        auto& self = *static_cast<ServerSideFrame*>(data);
        self.m_width = width;
        self.m_height = height;
        self.m_fullscreen = false;
        for (auto const* state = static_cast<std::uint32_t const*>(states->data);
             reinterpret_cast<char const*>(state) <
             static_cast<char const*>(states->data) + states->size;
             ++state)
            if (*state == XDG_TOPLEVEL_STATE_FULLSCREEN) self.m_fullscreen = true;
    }
    static void close(void* data, xdg_toplevel*) {
        static_cast<ServerSideFrame*>(data)->m_events.close_asked();
    }
    static void configure_surface(void* data, xdg_surface* surface, std::uint32_t serial) {
        auto& self = *static_cast<ServerSideFrame*>(data);
        xdg_surface_ack_configure(surface, serial);
        self.m_events.configured(content_or_floating(self.m_width, self.m_height, self.m_events),
                                 self.m_fullscreen);
    }
    static constexpr xdg_toplevel_listener k_toplevel_listener = [] {
        xdg_toplevel_listener listener{};
        listener.configure = configure_toplevel;
        listener.close = close;
        return listener;
    }();
    static constexpr xdg_surface_listener k_surface_listener = {configure_surface};

    wl_surface* m_surface;
    FrameEvents& m_events;
    xdg_surface* m_xdg_surface = nullptr;
    xdg_toplevel* m_toplevel = nullptr;
    zxdg_toplevel_decoration_v1* m_decoration = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_fullscreen = false;
};

// libdecor, which draws the frame itself (or asks for the compositor's where it can).
class ClientSideFrame final : public WaylandFrame {
public:
    ClientSideFrame(WaylandDisplay& display, wl_surface* surface, FrameEvents& events)
        : m_surface(surface), m_events(events) {
        m_context = libdecor_new(display.display(), &k_context_interface);
        if (m_context == nullptr) {
            m_failure = "cannot draw the window's frame (libdecor)";
            return;
        }
        m_frame = libdecor_decorate(m_context, surface, &k_frame_interface, this);
        if (m_frame == nullptr) {
            m_failure = "cannot draw the window's frame (libdecor)";
            return;
        }
        libdecor_frame_set_app_id(m_frame, k_app_id);
    }
    ~ClientSideFrame() override {
        if (m_frame) libdecor_frame_unref(m_frame);
        if (m_context) libdecor_unref(m_context);
    }
    void set_title(std::string const& title) override {
        if (m_frame) libdecor_frame_set_title(m_frame, title.c_str());
    }
    void set_min_size(Size size) override {
        if (m_frame) libdecor_frame_set_min_content_size(m_frame, size.width, size.height);
    }
    void set_fullscreen(bool fullscreen) override {
        if (!m_frame) return;
        if (fullscreen)
            libdecor_frame_set_fullscreen(m_frame, nullptr);
        else
            libdecor_frame_unset_fullscreen(m_frame);
    }
    void map() override {
        if (m_frame) libdecor_frame_map(m_frame);
    }
    std::string failure() const override { return m_failure; }

private:
    // libdecor finds a compositor unfit only for what the display has already checked.
    static void error(libdecor*, libdecor_error, char const*) {}
    static void configure(libdecor_frame* frame, libdecor_configuration* configuration,
                          void* data) {
        auto& self = *static_cast<ClientSideFrame*>(data);
        int width = 0;
        int height = 0;
        if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height))
            width = height = 0;
        libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
        libdecor_configuration_get_window_state(configuration, &state);
        Size const size = content_or_floating(width, height, self.m_events);
        libdecor_state* const content = libdecor_state_new(size.width, size.height);
        libdecor_frame_commit(frame, content, configuration);
        libdecor_state_free(content);
        self.m_events.configured(size, state & LIBDECOR_WINDOW_STATE_FULLSCREEN);
    }
    static void close(libdecor_frame*, void* data) {
        static_cast<ClientSideFrame*>(data)->m_events.close_asked();
    }
    static void commit(libdecor_frame*, void* data) {
        wl_surface_commit(static_cast<ClientSideFrame*>(data)->m_surface);
    }
    static void dismiss_popup(libdecor_frame*, char const*, void*) {}
    static inline libdecor_interface k_context_interface = [] {
        libdecor_interface interface {};
        interface.error = error;
        return interface;
    }();
    static inline libdecor_frame_interface k_frame_interface = [] {
        libdecor_frame_interface interface {};
        interface.configure = configure;
        interface.close = close;
        interface.commit = commit;
        interface.dismiss_popup = dismiss_popup;
        return interface;
    }();

    wl_surface* m_surface;
    FrameEvents& m_events;
    libdecor* m_context = nullptr;
    libdecor_frame* m_frame = nullptr;
    std::string m_failure;
};

}  // namespace

std::unique_ptr<WaylandFrame> make_wayland_frame(WaylandDisplay& display, wl_surface* surface,
                                                 FrameEvents& events) {
    if (display.decoration_manager() != nullptr)
        return std::make_unique<ServerSideFrame>(display, surface, events);
    return std::make_unique<ClientSideFrame>(display, surface, events);
}

}  // namespace runes
