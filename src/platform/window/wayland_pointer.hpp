// The seat's pointer over the window: its arrow, and its buttons for the frame the window draws
// (move, resize, close). The game itself takes no pointer input. Used by the Wayland window.
#pragma once

#include <cstdint>
#include <memory>

struct wl_pointer;
struct wl_surface;

namespace runes {

class WaylandDisplay;
class ShmBuffer;

// Told of each button, at the pointer's place on the window's surface, in its units.
class PointerButtons {
public:
    virtual ~PointerButtons() = default;
    virtual void pressed(std::uint32_t serial, std::uint32_t button, double x, double y) = 0;
    virtual void released(std::uint32_t button, double x, double y) = 0;
};

class WaylandPointer {
public:
    WaylandPointer(WaylandDisplay& display, PointerButtons& buttons);
    ~WaylandPointer();
    WaylandPointer(WaylandPointer const&) = delete;
    WaylandPointer& operator=(WaylandPointer const&) = delete;

    void seat_changed(std::uint32_t capabilities);

    struct Listeners;

private:
    void show_arrow(std::uint32_t serial);

    WaylandDisplay& m_display;
    PointerButtons& m_buttons;
    wl_pointer* m_pointer = nullptr;
    wl_surface* m_arrow = nullptr;
    std::unique_ptr<ShmBuffer> m_arrow_buffer;
    double m_x = 0;
    double m_y = 0;
};

}  // namespace runes
