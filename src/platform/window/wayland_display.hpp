// The connection to a Wayland compositor and the globals the native window uses: compositor,
// shared memory, shell, seat, decoration manager and the outputs with their scales.
// Used by the Wayland window and by the module's choice of window system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/picture_layout.hpp"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

namespace runes {

struct WaylandOutput {
    wl_output* output = nullptr;
    std::uint32_t name = 0;  // the global's, to tell which one went away
    int scale = 1;
    Size pixels{0, 0};  // the current mode
};

class WaylandDisplay {
public:
    enum class Outcome { connected, unreachable, unusable };
    // Connects to the display WAYLAND_DISPLAY names and reads its globals. `unreachable` when
    // no compositor answers (another window system may still be tried), `unusable` when it
    // answers but cannot show this window (no screen, no shared memory, no shell).
    static std::unique_ptr<WaylandDisplay> open(Outcome& outcome, std::string& why);
    ~WaylandDisplay();
    WaylandDisplay(WaylandDisplay const&) = delete;
    WaylandDisplay& operator=(WaylandDisplay const&) = delete;

    wl_display* display() const { return m_display; }
    wl_compositor* compositor() const { return m_compositor; }
    wl_shm* shm() const { return m_shm; }
    xdg_wm_base* wm_base() const { return m_wm_base; }
    wl_seat* seat() const { return m_seat; }
    zxdg_decoration_manager_v1* decoration_manager() const { return m_decorations; }
    std::string const& name() const { return m_name; }

    // The seat's capabilities as last announced (WL_SEAT_CAPABILITY_*), and who hears of a
    // change: the keyboard, once it exists.
    std::uint32_t seat_capabilities() const { return m_seat_capabilities; }
    class SeatWatcher {
    public:
        virtual ~SeatWatcher() = default;
        virtual void seat_changed(std::uint32_t capabilities) = 0;
    };
    void watch_seat(SeatWatcher* watcher) { m_seat_watcher = watcher; }

    std::vector<WaylandOutput> const& outputs() const { return m_outputs; }
    int scale_of(wl_output* output) const;
    // The largest scale of any output, for the first picture, before the window is on one.
    int largest_scale() const;
    // The first output's size in the window's units (pixels over its scale).
    Size first_output_area() const;

    // Each listener finds its display again through this.
    struct Listeners;

private:
    explicit WaylandDisplay(wl_display* display, std::string name);
    std::string missing_global() const;

    wl_display* m_display;
    std::string m_name;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    xdg_wm_base* m_wm_base = nullptr;
    wl_seat* m_seat = nullptr;
    zxdg_decoration_manager_v1* m_decorations = nullptr;
    std::uint32_t m_seat_capabilities = 0;
    SeatWatcher* m_seat_watcher = nullptr;
    std::vector<WaylandOutput> m_outputs;
};

// The display's name as the user set it (WAYLAND_DISPLAY, else wayland-0), for messages.
std::string wayland_display_name();

}  // namespace runes
