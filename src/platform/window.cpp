// The window platform: SDL video only, one window, one renderer, two textures. Presenting
// enlarges the screen by whole factors (nearest) into a texture, then fits that to the
// letterboxed picture with linear filtering; the key wait polls the X connection and signals.
#include "platform/window.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <string>

#include "display/screen.hpp"

#ifdef RUNES_HAVE_XLIB
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace runes {
namespace {

constexpr char const* k_title = "Rune Orvex";
constexpr std::array k_ending_signals = {SIGINT, SIGTERM};

[[noreturn]] void fail(std::string const& what) {
    throw PlatformExit(ExitStatus::platform_failed, what + ": " + SDL_GetError());
}

#ifdef RUNES_HAVE_XLIB
// Xlib calls this when the display connection is lost; it must not return.
int on_display_lost(Display*) {
    static constexpr char k_message[] = "runes: lost the connection to the display\n";
    ssize_t const written = write(STDERR_FILENO, k_message, sizeof k_message - 1);
    static_cast<void>(written);
    _exit(1);
}

// The X connection of the window, to sleep on with poll(); -1 on any other video driver.
int x_connection_fd(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    XSetIOErrorHandler(on_display_lost);
    return XConnectionNumber(info.info.x11.display);
}
#else
int x_connection_fd(SDL_Window*) {
    return -1;
}
#endif

std::array<std::uint32_t, k_palette_size> argb_palette(Palette const& palette) {
    std::array<std::uint32_t, k_palette_size> argb{};
    for (std::size_t i = 0; i < argb.size(); ++i) {
        Rgb const rgb = display_colour_rgb(palette[i]);
        argb[i] = 0xFF000000u | (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) |
                  rgb.blue;
    }
    return argb;
}

Size output_size(SDL_Renderer* renderer) {
    Size size{0, 0};
    SDL_GetRendererOutputSize(renderer, &size.width, &size.height);
    return size;
}

SDL_Rect sdl_rect(Rect r) {
    return {r.x, r.y, r.width, r.height};
}

bool environment_names(char const* variable) {
    char const* const value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The desktop displays the environment names, so that SDL never settles on an invisible
// offscreen window or tries a console driver; SDL_VIDEODRIVER, if set, still decides.
std::string named_display_drivers() {
    std::string drivers;
    if (environment_names("DISPLAY")) drivers = "x11";
    if (environment_names("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

}  // namespace

SdlVideo::SdlVideo() {
    // No signal handlers of SDL's own (the key wait watches signals) and no screensaver block:
    // a page can wait for hours.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (!environment_names("SDL_VIDEODRIVER")) {
        std::string const drivers = named_display_drivers();
        if (drivers.empty())
            throw PlatformExit(ExitStatus::platform_failed,
                               "cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY is set");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("cannot reach a display");
}

SdlVideo::~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

WindowPlatform::WindowPlatform(WindowSettings settings, Clock clock)
    : m_settings(settings),
      m_clock(clock),
      m_picture(k_screen_width * k_screen_height, 0xFF000000u) {}

void WindowPlatform::enter_graphics() {
    if (m_window) return;
    SDL_Rect usable{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    Size const size =
        initial_window_size(m_settings.scale, {usable.w, usable.h}, m_settings.pixel_shape);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (m_settings.start_mode == StartMode::fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_window.reset(SDL_CreateWindow(k_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    size.width, size.height, flags));
    if (!m_window) fail("cannot open a window");
    Size const least = picture_base(m_settings.pixel_shape);
    SDL_SetWindowMinimumSize(m_window.get(), least.width, least.height);
    m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, 0));
    if (!m_renderer)
        m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!m_renderer) fail("cannot draw in the window");
    create_textures();
    m_display_fd = x_connection_fd(m_window.get());
    if (m_display_fd >= 0) m_signals.emplace(k_ending_signals);
    SDL_StartTextInput();
}

void WindowPlatform::create_textures() {
    m_intermediate.reset();
    m_intermediate_size = {0, 0};
    m_screen_texture.reset(SDL_CreateTexture(m_renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, k_screen_width,
                                             k_screen_height));
    if (!m_screen_texture) fail("cannot create the screen texture");
    SDL_SetTextureScaleMode(m_screen_texture.get(), SDL_ScaleModeNearest);
}

void WindowPlatform::present(Screen const& screen) {
    enter_graphics();
    auto const palette = argb_palette(screen.palette());
    std::span<std::uint8_t const> const pixels = screen.pixels();
    std::transform(pixels.begin(), pixels.end(), m_picture.begin(),
                   [&palette](std::uint8_t attribute) { return palette[attribute & 0x0F]; });
    draw_last_picture();
}

void WindowPlatform::draw_last_picture() {
    SDL_Renderer* const renderer = m_renderer.get();
    SDL_UpdateTexture(m_screen_texture.get(), nullptr, m_picture.data(),
                      k_screen_width * static_cast<int>(sizeof(std::uint32_t)));
    Rect const picture = letterbox(output_size(renderer), m_settings.pixel_shape);
    Size const factors = whole_factors({picture.width, picture.height});
    bool const exact = picture.width == factors.width * k_screen_width &&
                       picture.height == factors.height * k_screen_height;
    if (exact || !SDL_RenderTargetSupported(renderer)) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_Rect const target = sdl_rect(picture);
        SDL_RenderCopy(renderer, m_screen_texture.get(), nullptr, &target);
    } else {
        render_through_intermediate(picture);
    }
    SDL_RenderPresent(renderer);
}

void WindowPlatform::render_through_intermediate(Rect picture) {
    SDL_Renderer* const renderer = m_renderer.get();
    Size const factors = whole_factors({picture.width, picture.height});
    Size const size = {factors.width * k_screen_width, factors.height * k_screen_height};
    if (!m_intermediate || m_intermediate_size != size) {
        m_intermediate.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_TARGET, size.width, size.height));
        if (!m_intermediate) fail("cannot create the enlarging texture");
        SDL_SetTextureScaleMode(m_intermediate.get(), SDL_ScaleModeLinear);
        m_intermediate_size = size;
    }
    SDL_SetRenderTarget(renderer, m_intermediate.get());
    SDL_RenderCopy(renderer, m_screen_texture.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect const target = sdl_rect(picture);
    SDL_RenderCopy(renderer, m_intermediate.get(), nullptr, &target);
}

void WindowPlatform::toggle_fullscreen() {
    bool const fullscreen = SDL_GetWindowFlags(m_window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(m_window.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    draw_last_picture();
}

void WindowPlatform::handle_event(SDL_Event const& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw PlatformExit(ExitStatus::played, "");
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw PlatformExit(ExitStatus::played, "");
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                draw_last_picture();
            return;
        case SDL_RENDER_TARGETS_RESET:
            draw_last_picture();
            return;
        case SDL_RENDER_DEVICE_RESET:
            create_textures();
            draw_last_picture();
            return;
        default:
            break;
    }
    take_keys(m_translator.translate(event));
}

void WindowPlatform::take_keys(KeyTranslation const& translation) {
    m_keys.insert(m_keys.end(), translation.codes.begin(), translation.codes.end());
    if (translation.toggle_fullscreen) toggle_fullscreen();
}

unsigned char WindowPlatform::next_key() {
    enter_graphics();
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle_event(event);
        take_keys(m_translator.end_of_events());
        if (!m_keys.empty()) break;
        wait_for_events();
    }
    unsigned char const key = m_keys.front();
    m_keys.pop_front();
    return key;
}

// Sleeps until the display or a signal has something; SDL's own wait cannot see signals.
void WindowPlatform::wait_for_events() {
    if (m_display_fd < 0) {
        SDL_Event event;
        if (SDL_WaitEvent(&event)) handle_event(event);
        return;
    }
    std::array<pollfd, 2> fds = {{{m_display_fd, POLLIN, 0}, {m_signals->read_fd(), POLLIN, 0}}};
    poll(fds.data(), fds.size(), -1);
    if (std::vector<int> const signals = m_signals->take(); !signals.empty())
        throw PlatformExit::by_signal(signals.front());
}

}  // namespace runes
