// The native Wayland window: the screen scaled by the display layer's own scaler into shared
// memory at the output's scale (sharp at 1, 2, 3), keys through xkbcommon, the frame from the
// compositor or drawn by the window, one thread. In the window module; chosen on Wayland.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/clock.hpp"
#include "display/picture_scaler.hpp"
#include "display/platform.hpp"
#include "display/screen.hpp"
#include "display/window_settings.hpp"
#include "platform/posix/signal_pipe.hpp"
#include "platform/window/wayland_buffers.hpp"
#include "platform/window/wayland_display.hpp"
#include "platform/window/wayland_frame.hpp"
#include "platform/window/wayland_keyboard.hpp"
#include "platform/window/wayland_pointer.hpp"

struct wl_surface;
struct wl_output;

namespace runes {

class WaylandWindow final : public Platform,
                            FrameEvents,
                            PointerButtons,
                            WaylandDisplay::SeatWatcher {
public:
    // The window itself opens in enter_graphics.
    WaylandWindow(std::unique_ptr<WaylandDisplay> display, WindowSettings settings, Clock clock);
    ~WaylandWindow() override;
    WaylandWindow(WaylandWindow const&) = delete;
    WaylandWindow& operator=(WaylandWindow const&) = delete;

    void enter_graphics() override;
    void present(Screen const& screen) override;
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock.now(); }

    struct Listeners;

private:
    void configured(Size content, bool fullscreen) override;
    void close_asked() override { m_close_asked = true; }
    Size floating_size() const override { return m_floating; }
    void pressed(std::uint32_t serial, std::uint32_t button, double x, double y) override;
    void released(std::uint32_t button, double x, double y) override;
    void seat_changed(std::uint32_t capabilities) override;

    Size opening_size() const;
    void show();
    void draw(ShmBuffer& buffer, int bar_rows);
    void commit(ShmBuffer& buffer, RowSpan damage);
    void set_title(std::string const& title);
    void outputs_changed();
    void take_keys(KeyTranslation const& translation);
    void save_screen();
    int wait_timeout_ms(int repeat_ms) const;
    void wait_for_events(int timeout_ms);
    void dispatch_queued();

    WindowSettings m_settings;
    Clock m_clock;
    std::unique_ptr<WaylandDisplay> m_display;
    std::optional<SignalPipe> m_signals;
    wl_surface* m_surface = nullptr;
    std::unique_ptr<WaylandFrame> m_frame;
    std::unique_ptr<WaylandKeyboard> m_keyboard;
    std::unique_ptr<WaylandPointer> m_pointer;
    ShmPictures m_pictures;
    std::optional<PictureScaler> m_scaler;  // for the content's size in pixels
    RowSpan m_damage{0, 0};                 // the last draw's, in the buffer's rows
    Screen m_screen;                        // the last screen presented
    std::vector<wl_output*> m_outputs;      // those the window is on
    Size m_size{0, 0};                      // the content's, in the window's units
    Size m_floating{0, 0};                  // the size it has when not fullscreen
    int m_scale = 1;                        // buffer pixels per unit
    int m_committed_scale = 0;
    bool m_configured = false;
    bool m_fullscreen = false;
    bool m_close_asked = false;
    bool m_commit_due = false;  // a configure awaits its commit, or a picture its buffer
    std::deque<unsigned char> m_keys;
    std::optional<std::chrono::steady_clock::time_point> m_title_until;
};

}  // namespace runes
