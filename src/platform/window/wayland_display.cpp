// Binds the globals at the versions the window needs: the compositor at 4 (buffer scale and
// buffer damage), the seat at 5 (key repeat), outputs at 2 (scale). Outputs that come and go
// later are followed.
#include "platform/window/wayland_display.hpp"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/printable.hpp"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace runes {
namespace {

// Connects to the compositor, collects the globals it advertises and keeps track of its outputs.
// The registry's events bind what is wanted during the first round trip, and the bound outputs and
// seat then report through listeners that write straight into the WaylandDisplay. Connecting
// succeeds only when the required globals are there; the seat and the decoration manager may be
// missing. The same listeners keep running whenever events are dispatched later, so outputs,
// scales and seat capabilities can change after the connection is open.
constexpr std::uint32_t k_compositor_version = 4;
constexpr std::uint32_t k_seat_version = 5;
constexpr std::uint32_t k_output_version = 2;

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, wl_interface const& interface,
        std::uint32_t offered, std::uint32_t wanted) {
    // Binding above the advertised version is a protocol error, hence the smaller one: a seat
    // offered at 7 is bound at 5, one offered at 3 stays at 3.
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void on_ping(void*, xdg_wm_base* base, std::uint32_t serial) {
    // The compositor pings to see whether the client still responds; the answer must carry the
    // same serial, or the window may be treated as hung.
    xdg_wm_base_pong(base, serial);
}
xdg_wm_base_listener const k_wm_base_listener = {on_ping};

}  // namespace

std::string wayland_display_name() {
    char const* const name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0' ? name : "wayland-0";
}

struct WaylandDisplay::Listeners {
    // The pointer leads into the vector and lasts only until an output is added or removed, so
    // callers use it at once and don't keep it.
    static WaylandOutput* find(WaylandDisplay* self, wl_output* output) {
        for (WaylandOutput& known : self->m_outputs)
            if (known.output == output) return &known;
        return nullptr;
    }
    static void geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t, char const*, char const*, std::int32_t) {}
    static void mode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
                     std::int32_t height, std::int32_t) {
        // An output may announce several modes; only the one flagged current gives its size.
        if (WaylandOutput* known = find(static_cast<WaylandDisplay*>(data), output);
            known && (flags & WL_OUTPUT_MODE_CURRENT))
            known->pixels = {width, height};
    }
    static void done(void*, wl_output*) {}
    static void scale(void* data, wl_output* output, std::int32_t factor) {
        if (WaylandOutput* known = find(static_cast<WaylandDisplay*>(data), output))
            known->scale = std::max(1, factor);
    }
    // Filled by name: newer protocol versions add events this version never receives.
    static constexpr wl_output_listener k_output = [] {
        wl_output_listener listener{};
        listener.geometry = geometry;
        listener.mode = mode;
        listener.done = done;
        listener.scale = scale;
        return listener;
    }();

    static void capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
        auto* const self = static_cast<WaylandDisplay*>(data);
        // Stored before the watcher is told, and stored even without one, so that a watcher set
        // later can still read the capabilities from seat_capabilities().
        self->m_seat_capabilities = capabilities;
        if (self->m_seat_watcher) self->m_seat_watcher->seat_changed(capabilities);
    }
    static void seat_name(void*, wl_seat*, char const*) {}
    static constexpr wl_seat_listener k_seat = {capabilities, seat_name};

    static void global(void* data, wl_registry* registry, std::uint32_t name, char const* interface,
                       std::uint32_t version) {
        auto* const self = static_cast<WaylandDisplay*>(data);
        std::string_view const which = interface;
        // A compositor offered below version 4 is not bound; the pointer stays null, and
        // missing_global() turns that into the message.
        if (which == wl_compositor_interface.name && version >= k_compositor_version) {
            self->m_compositor = bind<wl_compositor>(registry, name, wl_compositor_interface,
                                                     version, k_compositor_version);
        } else if (which == wl_shm_interface.name) {
            self->m_shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
        } else if (which == xdg_wm_base_interface.name) {
            self->m_wm_base = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
            xdg_wm_base_add_listener(self->m_wm_base, &k_wm_base_listener, nullptr);
        } else if (which == wl_seat_interface.name && self->m_seat == nullptr) {
            self->m_seat =
                bind<wl_seat>(registry, name, wl_seat_interface, version, k_seat_version);
            wl_seat_add_listener(self->m_seat, &k_seat, self);
        } else if (which == zxdg_decoration_manager_v1_interface.name) {
            self->m_decorations = bind<zxdg_decoration_manager_v1>(
                registry, name, zxdg_decoration_manager_v1_interface, version, 1);
        } else if (which == wl_output_interface.name && version >= k_output_version) {
            auto* const output =
                bind<wl_output>(registry, name, wl_output_interface, version, k_output_version);
            // Scale 1 and size 0 x 0 stand until the output's own events arrive. The registry name
            // is kept because a removal gives only that number, not the wl_output.
            self->m_outputs.push_back({output, name, 1, {0, 0}});
            wl_output_add_listener(output, &k_output, self);
        }
    }
    // The number may belong to a global of another kind, in which case no output matches and
    // nothing happens. The vector does not own the proxies, so a matching one is destroyed here,
    // before its entry goes.
    static void global_remove(void* data, wl_registry*, std::uint32_t name) {
        auto& outputs = static_cast<WaylandDisplay*>(data)->m_outputs;
        std::erase_if(outputs, [name](WaylandOutput const& output) {
            if (output.name != name) return false;
            wl_output_destroy(output.output);
            return true;
        });
    }
    static constexpr wl_registry_listener k_registry = {global, global_remove};
};

WaylandDisplay::WaylandDisplay(wl_display* display, std::string name)
    : m_display(display), m_name(std::move(name)) {}

std::unique_ptr<WaylandDisplay> WaylandDisplay::open(Outcome& outcome, std::string& why) {
    std::string const name = wayland_display_name();
    // With nullptr the library looks up WAYLAND_DISPLAY itself; the name above serves only the
    // messages.
    wl_display* const display = wl_display_connect(nullptr);
    if (display == nullptr) {
        outcome = Outcome::unreachable;
        why = "cannot open a window on the Wayland display " + quote(name) +
              ": no compositor answers there (" + std::strerror(errno) + ")";
        return nullptr;
    }
    // From here the object owns the connection, so each early return below disconnects through the
    // destructor. The listeners hold its address, which moving the unique_ptr does not change.
    std::unique_ptr<WaylandDisplay> self(new WaylandDisplay(display, name));
    self->m_registry = wl_display_get_registry(display);
    wl_registry_add_listener(self->m_registry, &Listeners::k_registry, self.get());
    // The first round trip lists the globals, the second their first events (outputs' modes).
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        outcome = Outcome::unreachable;
        why = "lost the connection to the Wayland display " + quote(name);
        return nullptr;
    }
    if (std::string const missing = self->missing_global(); !missing.empty()) {
        outcome = Outcome::unusable;
        why = "cannot open a window on the Wayland display " + quote(name) + ": " + missing;
        return nullptr;
    }
    outcome = Outcome::connected;
    return self;
}

// An empty result means that nothing required is missing. Only the first gap is named, and outputs
// offered below version 2 count as no screen, since they are never bound.
std::string WaylandDisplay::missing_global() const {
    if (m_outputs.empty()) return "it has no screen to show one on";
    if (m_compositor == nullptr) return "its compositor is too old (wl_compositor 4 needed)";
    if (m_shm == nullptr) return "it offers no shared memory (wl_shm)";
    if (m_wm_base == nullptr) return "it has no desktop shell (xdg_wm_base)";
    return "";
}

// The proxies belong to the connection, so they go before the disconnect. The null checks serve
// optional globals and an open() that gave up half way.
WaylandDisplay::~WaylandDisplay() {
    for (WaylandOutput const& output : m_outputs)
        wl_output_destroy(output.output);
    if (m_decorations) zxdg_decoration_manager_v1_destroy(m_decorations);
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_wm_base) xdg_wm_base_destroy(m_wm_base);
    if (m_shm) wl_shm_destroy(m_shm);
    if (m_compositor) wl_compositor_destroy(m_compositor);
    if (m_registry) wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

int WaylandDisplay::scale_of(wl_output* output) const {
    for (WaylandOutput const& known : m_outputs)
        if (known.output == output) return known.scale;
    // An output that is not in the list, such as one already removed, counts as unscaled.
    return 1;
}

int WaylandDisplay::largest_scale() const {
    int scale = 1;
    for (WaylandOutput const& output : m_outputs)
        scale = std::max(scale, output.scale);
    return scale;
}

// A 3840 x 2160 mode at scale 2 gives 1920 x 1080. The result is 0 x 0 without outputs, or before
// the current mode is known, so a caller must allow for that.
Size WaylandDisplay::first_output_area() const {
    if (m_outputs.empty()) return {0, 0};
    WaylandOutput const& first = m_outputs.front();
    return {first.pixels.width / first.scale, first.pixels.height / first.scale};
}

}  // namespace runes
