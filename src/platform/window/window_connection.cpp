// X11 through Xlib, which the window links; Wayland through the client library SDL has already
// loaded, looked up with dlopen(RTLD_NOLOAD), so that the window module needs no Wayland library
// of its own and works the same whether or not SDL was built to load Wayland at run time.
#include "platform/window/window_connection.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <SDL_syswm.h>

#include "text/printable.hpp"

namespace runes {
namespace {

// Xlib calls this when the display connection is lost; it must not return.
int on_display_lost(Display*) {
    report("lost the connection to the display");
    _exit(1);
}

// Xlib calls this for a request the X server refused, where its own handler would print five
// lines and end the program: the window was destroyed by another client (xdotool windowclose,
// a window manager's kill), or something is wrong with the connection. One line, status 1.
int on_request_refused(Display*, XErrorEvent* error) {
    bool const destroyed = error->error_code == BadWindow || error->error_code == BadDrawable;
    report(destroyed ? "the window was destroyed from outside"
                     : "the X server refused a request of the window's");
    _exit(1);
}

}  // namespace

// The few calls of the Wayland client library the wait needs (its read protocol).
struct DisplayConnection::WaylandCalls {
    int (*get_fd)(void*);
    int (*prepare_read)(void*);
    int (*flush)(void*);
    void (*cancel_read)(void*);
    int (*get_error)(void*);

    static WaylandCalls const* find() {
        static WaylandCalls const calls = [] {
            WaylandCalls found{};
            void* const library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
            if (library == nullptr) return found;
            auto look_up = [library]<typename F>(F& function, char const* name) {
                function = reinterpret_cast<F>(dlsym(library, name));
            };
            look_up(found.get_fd, "wl_display_get_fd");
            look_up(found.prepare_read, "wl_display_prepare_read");
            look_up(found.flush, "wl_display_flush");
            look_up(found.cancel_read, "wl_display_cancel_read");
            look_up(found.get_error, "wl_display_get_error");
            return found;
        }();
        bool const complete = calls.get_fd && calls.prepare_read && calls.flush &&
                              calls.cancel_read && calls.get_error;
        return complete ? &calls : nullptr;
    }
};

DisplayConnection::DisplayConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return;
    if (info.subsystem == SDL_SYSWM_X11) {
        XSetIOErrorHandler(on_display_lost);
        XSetErrorHandler(on_request_refused);
        m_x11 = info.info.x11.display;
        m_fd = XConnectionNumber(info.info.x11.display);
    } else if (info.subsystem == SDL_SYSWM_WAYLAND && (m_calls = WaylandCalls::find())) {
        m_wayland = info.info.wl.display;
        m_fd = m_calls->get_fd(m_wayland);
    }
}

bool DisplayConnection::prepare_to_sleep() {
    if (m_x11 != nullptr) return XPending(static_cast<Display*>(m_x11)) == 0;  // also flushes
    if (m_wayland != nullptr) {
        if (m_calls->prepare_read(m_wayland) != 0) return false;
        m_reading = true;
        m_calls->flush(m_wayland);
    }
    return true;
}

void DisplayConnection::after_sleep() {
    // SDL reads the events itself when it next pumps them.
    if (m_reading) m_calls->cancel_read(m_wayland);
    m_reading = false;
}

bool DisplayConnection::broken() const {
    return m_wayland != nullptr && m_calls->get_error(m_wayland) != 0;
}

}  // namespace runes
