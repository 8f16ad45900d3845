// The desktop window platform on SDL2: the screen scaled by the display layer's pure function
// into the window's own surface (shared memory on X11: no renderer, no OpenGL), keys from the
// window, a key wait that sleeps until something happens. Built into the window module.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/clock.hpp"
#include "display/idle_exit.hpp"
#include "display/picture_scaler.hpp"
#include "display/platform.hpp"
#include "display/screen.hpp"
#include "display/window_settings.hpp"
#include "platform/posix/signal_pipe.hpp"
#include "platform/window/sdl_keys.hpp"
#include "platform/window/window_connection.hpp"

namespace runes {

struct SdlDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

// SDL's video subsystem and nothing else, so no other part of SDL ever wakes the program.
class SdlVideo {
public:
    SdlVideo();  // throws PlatformExit when no display can be reached
    ~SdlVideo();
    SdlVideo(SdlVideo const&) = delete;
    SdlVideo& operator=(SdlVideo const&) = delete;
};

class WindowPlatform final : public Platform {
public:
    // Connects to the display; the window itself opens in enter_graphics.
    WindowPlatform(WindowSettings settings, Clock clock);

    void enter_graphics() override;
    void present(Screen const& screen) override;
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock.now(); }

private:
    enum class Redraw { changed_rows, whole };
    Size usable_area() const;
    void show(RowSpan screen_rows, Redraw redraw);
    void handle_event(SDL_Event const& event);
    void handle_window_event(SDL_WindowEvent const& event);
    void take_keys(KeyTranslation const& translation);
    void toggle_fullscreen();
    void save_screen();
    void show_title(std::string const& title);
    void wait_for_events();
    int wait_timeout_ms() const;

    WindowSettings m_settings;
    Clock m_clock;
    IdleTimer m_idle;
    std::optional<SignalPipe> m_signals;  // outlives the window, so a late signal finds it gone
    SdlVideo m_video;
    std::unique_ptr<SDL_Window, SdlDeleter> m_window;
    std::optional<DisplayConnection> m_connection;
    std::optional<PictureScaler> m_scaler;   // for the surface's size
    SDL_Surface* m_surface = nullptr;        // the window's; replaced when the window resizes
    std::vector<std::uint32_t> m_converted;  // the picture, for surfaces of another pixel format
    Screen m_screen;                         // the last screen presented
    SdlKeyTranslator m_translator;
    bool m_window_system_press = false;  // X11: the window system's event came before the key-down
    bool m_key_held = false;
    std::deque<unsigned char> m_keys;
    std::optional<std::chrono::steady_clock::time_point> m_title_until;
};

}  // namespace runes
