// The desktop window platform on SDL2: the screen enlarged sharply in its true shape, keys from
// the window, and a key wait that sleeps until something happens. Built by shell/main.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clock.hpp"
#include "display/platform.hpp"
#include "platform/sdl_keys.hpp"
#include "platform/signal_pipe.hpp"
#include "display/picture_layout.hpp"

namespace runes {

enum class StartMode { windowed, fullscreen };

struct WindowSettings {
    int scale = 0;  // 0: the largest whole multiple that fits the desktop
    StartMode start_mode = StartMode::windowed;
    PixelShape pixel_shape = PixelShape::tall;
};

struct SdlDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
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
    void handle_event(SDL_Event const& event);
    void create_textures();
    void draw_last_picture();
    void render_through_intermediate(Rect picture);
    void take_keys(KeyTranslation const& translation);
    void toggle_fullscreen();
    void wait_for_events();

    WindowSettings m_settings;
    Clock m_clock;
    std::optional<SignalPipe> m_signals;  // outlives the window, so a late signal finds it gone
    SdlVideo m_video;
    std::unique_ptr<SDL_Window, SdlDeleter> m_window;
    std::unique_ptr<SDL_Renderer, SdlDeleter> m_renderer;
    std::unique_ptr<SDL_Texture, SdlDeleter> m_screen_texture;  // 640 x 350, sampled nearest
    std::unique_ptr<SDL_Texture, SdlDeleter> m_intermediate;    // whole multiple, sampled linear
    Size m_intermediate_size = {0, 0};
    std::vector<std::uint32_t> m_picture;  // the last picture presented, as ARGB
    int m_display_fd = -1;                 // the X connection to poll, or -1 to wait in SDL
    SdlKeyTranslator m_translator;
    std::deque<unsigned char> m_keys;
};

}  // namespace runes
