// The arrow is drawn once, at the largest output scale, into a buffer of its own.
#include "platform/window/wayland_pointer.hpp"

#include <wayland-client.h>

#include "platform/window/title_bar.hpp"
#include "platform/window/wayland_buffers.hpp"
#include "platform/window/wayland_display.hpp"

namespace runes {

// Follows the seat's wl_pointer and passes its buttons on. The static handlers get their
// WaylandPointer back from the data argument; enter and motion store the place, and button reads
// it, because a button event carries none. seat_changed gets the pointer object when the seat
// gains one and releases it when the seat loses it. Each enter calls show_arrow, which draws the
// arrow if there is none yet and then sets it as the cursor.
struct WaylandPointer::Listeners {
    static WaylandPointer& of(void* data) { return *static_cast<WaylandPointer*>(data); }
    static void enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface*, wl_fixed_t x,
                      wl_fixed_t y) {
        WaylandPointer& self = of(data);
        self.m_x = wl_fixed_to_double(x);
        self.m_y = wl_fixed_to_double(y);
        // After an enter the cursor is undefined until the client sets it, and the request must
        // carry this event's serial.
        self.show_arrow(serial);
    }
    static void leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
    static void motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        of(data).m_x = wl_fixed_to_double(x);
        of(data).m_y = wl_fixed_to_double(y);
    }
    static void button(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t,
                       std::uint32_t button, std::uint32_t state) {
        WaylandPointer& self = of(data);
        if (state == WL_POINTER_BUTTON_STATE_PRESSED)
            self.m_buttons.pressed(serial, button, self.m_x, self.m_y);
        else
            self.m_buttons.released(button, self.m_x, self.m_y);
    }
    static void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void frame(void*, wl_pointer*) {}
    static void axis_source(void*, wl_pointer*, std::uint32_t) {}
    static void axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    // Every event of the version the seat was bound at (5) needs a handler.
    static constexpr wl_pointer_listener k_pointer = [] {
        // Set by name from an empty struct, so a wl_pointer_listener with more members leaves the
        // others null.
        wl_pointer_listener listener{};
        listener.enter = enter;
        listener.leave = leave;
        listener.motion = motion;
        listener.button = button;
        listener.axis = axis;
        listener.frame = frame;
        listener.axis_source = axis_source;
        listener.axis_stop = axis_stop;
        listener.axis_discrete = axis_discrete;
        return listener;
    }();
};

WaylandPointer::WaylandPointer(WaylandDisplay& display, PointerButtons& buttons)
    : m_display(display), m_buttons(buttons) {}

WaylandPointer::~WaylandPointer() {
    if (m_pointer) wl_pointer_release(m_pointer);
    m_arrow_buffer.reset();
    if (m_arrow) wl_surface_destroy(m_arrow);
}

// Both branches look at m_pointer as well, so the same capabilities told twice change nothing. The
// null set on release lets a returning pointer be fetched anew and keeps the destructor from
// releasing the old one again.
void WaylandPointer::seat_changed(std::uint32_t capabilities) {
    bool const has_pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (has_pointer && m_pointer == nullptr && m_display.seat() != nullptr) {
        m_pointer = wl_seat_get_pointer(m_display.seat());
        wl_pointer_add_listener(m_pointer, &Listeners::k_pointer, this);
    } else if (!has_pointer && m_pointer != nullptr) {
        wl_pointer_release(m_pointer);
        m_pointer = nullptr;
    }
}

void WaylandPointer::show_arrow(std::uint32_t serial) {
    int const scale = m_display.largest_scale();
    if (m_arrow == nullptr) {
        m_arrow_buffer = ShmBuffer::make(m_display.shm(),
                                         {k_arrow_size.width * scale, k_arrow_size.height * scale},
                                         ShmBuffer::Alpha::with_alpha);
        // Without a buffer m_arrow stays null, so the next enter tries again.
        if (!m_arrow_buffer) return;
        draw_arrow(m_arrow_buffer->pixels(), scale);
        m_arrow = wl_compositor_create_surface(m_display.compositor());
        // At scale 2 the buffer has twice k_arrow_size each way, and this shows it at k_arrow_size
        // surface units again.
        wl_surface_set_buffer_scale(m_arrow, scale);
        wl_surface_attach(m_arrow, m_arrow_buffer->buffer(), 0, 0);
        wl_surface_commit(m_arrow);
    }
    wl_pointer_set_cursor(m_pointer, serial, m_arrow, 0, 0);
}

}  // namespace runes
