// Test helper: the least window manager that lets a window go fullscreen on Xvfb, where none
// runs. It maps and configures windows as asked and honours _NET_WM_STATE_FULLSCREEN, both set
// before mapping and asked for later. Run by window_on_xvfb.sh on $DISPLAY until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <map>

namespace {

struct Geometry {
    int x, y;
    unsigned width, height;
};

class WindowManager {
public:
    explicit WindowManager(Display* display)
        : m_display(display),
          m_root(DefaultRootWindow(display)),
          m_state(XInternAtom(display, "_NET_WM_STATE", False)),
          m_fullscreen(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)) {
        XSelectInput(display, m_root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display, False);
    }

    void run() {
        for (;;) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MapRequest) {
                if (asks_for_fullscreen(event.xmaprequest.window))
                    set_fullscreen(event.xmaprequest.window, true);
                XMapWindow(m_display, event.xmaprequest.window);
            } else if (event.type == ConfigureRequest) {
                XConfigureRequestEvent const& request = event.xconfigurerequest;
                XWindowChanges changes{request.x,
                                       request.y,
                                       request.width,
                                       request.height,
                                       request.border_width,
                                       request.above,
                                       request.detail};
                XConfigureWindow(m_display, request.window, request.value_mask, &changes);
            } else if (event.type == ClientMessage && event.xclient.message_type == m_state &&
                       (static_cast<Atom>(event.xclient.data.l[1]) == m_fullscreen)) {
                long const action = event.xclient.data.l[0];  // 0 remove, 1 add, 2 toggle
                Window const window = event.xclient.window;
                set_fullscreen(window, action == 2 ? !m_saved.contains(window) : action == 1);
            }
            XFlush(m_display);
        }
    }

private:
    bool asks_for_fullscreen(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, window, m_state, 0, 32, False, XA_ATOM, &type, &format,
                               &count, &after, &data) != Success ||
            data == nullptr)
            return false;
        bool found = false;
        for (unsigned long i = 0; i < count; ++i)
            found = found || reinterpret_cast<Atom*>(data)[i] == m_fullscreen;
        XFree(data);
        return found;
    }

    void set_fullscreen(Window window, bool fullscreen) {
        if (fullscreen && !m_saved.contains(window)) {
            Window root;
            Geometry g{};
            unsigned border = 0, depth = 0;
            XGetGeometry(m_display, window, &root, &g.x, &g.y, &g.width, &g.height, &border,
                         &depth);
            m_saved[window] = g;
            XMoveResizeWindow(m_display, window, 0, 0, DisplayWidth(m_display, 0),
                              DisplayHeight(m_display, 0));
            XChangeProperty(m_display, window, m_state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&m_fullscreen), 1);
        } else if (!fullscreen && m_saved.contains(window)) {
            Geometry const g = m_saved[window];
            m_saved.erase(window);
            XMoveResizeWindow(m_display, window, g.x, g.y, g.width, g.height);
            XChangeProperty(m_display, window, m_state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
        }
    }

    Display* m_display;
    Window m_root;
    Atom m_state;
    Atom m_fullscreen;
    std::map<Window, Geometry> m_saved;  // the windowed geometry of each fullscreen window
};

}  // namespace

int main() {
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("x_window_manager: cannot open the display\n", stderr);
        return 1;
    }
    WindowManager(display).run();
}
