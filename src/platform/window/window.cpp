// The window platform: SDL video only, one window and its surface. Presenting scales only the
// screen rows that changed into the surface and sends only those to the display; the key wait
// polls the display connection and the signal pipe.
#include "platform/window/window.hpp"

#include <poll.h>

#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "platform/window/window_drivers.hpp"
#include "platform/window/window_screenshot.hpp"
#include "platform/window/x_display.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

constexpr char const* k_title = "Rune Orvex";
constexpr std::chrono::seconds k_title_message_time{4};
// SDL makes key repeats on Wayland itself, when it is asked for events: ask often while a key
// is held down, never otherwise.
constexpr int k_held_key_wait_ms = 20;

// Why the X display that DISPLAY names cannot be used, once SDL's X11 driver could not start
// on it: SDL says only that it has no video device.
std::string x_display_reason(VideoEnvironment const& environment) {
    if (environment.display == nullptr || *environment.display == '\0') return "";
    std::string const why = x_display_unreachable(x_display_address(environment.display));
    return why.empty() ? "the X server there refused the connection" : why;
}

// An empty LC_ALL, LC_CTYPE or LANG counts as unset; SDL's Wayland keyboard would take it for
// a locale named "" and say twice on standard error that it has no compose table for it.
void drop_empty_locale_variables() {
    for (char const* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (char const* value = std::getenv(name); value != nullptr && *value == '\0') unsetenv(name);
}

[[noreturn]] void fail(std::string const& what) {
    throw PlatformExit(ExitStatus::platform_failed, what + ": " + SDL_GetError());
}

bool is_word_format(SDL_Surface const* surface) {
    Uint32 const format = surface->format->format;
    return (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
           surface->pitch % 4 == 0;
}

}  // namespace

SdlVideo::SdlVideo() {
    // No signal handlers of SDL's own (the key wait watches signals) and no screensaver block:
    // a page can wait for hours.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    VideoEnvironment const environment = video_environment();
    auto const choice = choose_video_drivers(environment);
    if (NoWindow const* const none = std::get_if<NoWindow>(&choice))
        throw PlatformExit(ExitStatus::platform_failed, none->why);
    std::string const& drivers = std::get<VideoDrivers>(choice).names;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    drop_empty_locale_variables();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::vector<std::string> known;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
            known.emplace_back(SDL_GetVideoDriver(i));
        std::string const why =
            unreachable_display(environment, drivers, SDL_GetError(), known,
                                drivers == "x11" ? x_display_reason(environment) : "");
        SDL_Quit();
        throw PlatformExit(ExitStatus::platform_failed, why);
    }
    // The X11 driver's own framebuffer, in memory shared with the X server, rather than a
    // texture through OpenGL: a fraction of the memory, threads and start-up time.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

SdlVideo::~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

WindowPlatform::WindowPlatform(WindowSettings settings, Clock clock)
    : m_settings(settings), m_clock(clock), m_idle(settings.idle_exit) {}

Size WindowPlatform::usable_area() const {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {0, 0};
    return {usable.w, usable.h};
}

// The least size is set before the window is shown, so that the window manager has it at the
// map, and the desktop's area is asked once (once the map is on its way, every question to the
// display waits behind it). The first frame is the game's first page, which present() draws.
void WindowPlatform::enter_graphics() {
    if (m_window) return;
    Size const usable = usable_area();
    Size const size = opening_window_size(m_settings, usable);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (m_settings.start_mode == StartMode::fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_window.reset(SDL_CreateWindow(k_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    size.width, size.height, flags));
    if (!m_window) fail("cannot open a window");
    Size const least = least_window_size(usable, m_settings.pixel_shape);
    SDL_SetWindowMinimumSize(m_window.get(), least.width, least.height);
    SDL_ShowWindow(m_window.get());
    m_connection.emplace(m_window.get());
    if (m_connection->fd() >= 0) m_signals.emplace(ending_signals());
    // X11 only: the window system's own key events tell presses an input method composed from.
    if (m_connection->is_x11()) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_StartTextInput();
}

void WindowPlatform::present(Screen const& screen) {
    enter_graphics();
    RowSpan const changed = changed_rows(m_screen, screen);
    m_screen = screen;
    show(changed, Redraw::changed_rows);
}

// Scales into the window's surface (or, for another pixel format, into a picture converted into
// it) and sends the display what changed.
void WindowPlatform::show(RowSpan screen_rows, Redraw redraw) {
    SDL_Surface* const surface = SDL_GetWindowSurface(m_window.get());
    if (surface == nullptr) fail("cannot draw in the window");
    Size const size{surface->w, surface->h};
    if (surface != m_surface || !m_scaler || m_scaler->output() != size) {
        m_scaler.emplace(size, m_settings.pixel_shape);
        m_surface = surface;
        redraw = Redraw::whole;
    }
    bool const direct = is_word_format(surface);
    std::size_t const pitch = direct ? static_cast<std::size_t>(surface->pitch) / 4
                                     : static_cast<std::size_t>(size.width);
    if (!direct) m_converted.resize(pitch * static_cast<std::size_t>(size.height));
    std::span<std::uint32_t> const target =
        direct ? std::span(static_cast<std::uint32_t*>(surface->pixels),
                           pitch * static_cast<std::size_t>(size.height))
               : std::span(m_converted);
    RowSpan rows{0, size.height};
    if (redraw == Redraw::whole)
        m_scaler->draw(m_screen, target, static_cast<int>(pitch));
    else
        rows = m_scaler->draw_rows(m_screen, screen_rows, target, static_cast<int>(pitch));
    if (rows.empty()) return;
    if (!direct)
        SDL_ConvertPixels(size.width, rows.end - rows.first, SDL_PIXELFORMAT_ARGB8888,
                          m_converted.data() + pitch * static_cast<std::size_t>(rows.first),
                          static_cast<int>(pitch * 4), surface->format->format,
                          static_cast<std::uint8_t*>(surface->pixels) +
                              static_cast<std::size_t>(surface->pitch) * rows.first,
                          surface->pitch);
    if (redraw == Redraw::whole) {
        SDL_UpdateWindowSurface(m_window.get());
        return;
    }
    Rect const picture = m_scaler->picture();
    SDL_Rect const band{picture.x, rows.first, picture.width, rows.end - rows.first};
    SDL_UpdateWindowSurfaceRects(m_window.get(), &band, 1);
}

void WindowPlatform::toggle_fullscreen() {
    bool const fullscreen = SDL_GetWindowFlags(m_window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(m_window.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    show({0, 0}, Redraw::whole);
}

void WindowPlatform::save_screen() {
    SavedPicture const saved = save_screen_picture(m_screen);
    show_title(saved_picture_title(k_title, saved));
    m_title_until = std::chrono::steady_clock::now() + k_title_message_time;
}

void WindowPlatform::show_title(std::string const& title) {
    SDL_SetWindowTitle(m_window.get(), title.c_str());
}

void WindowPlatform::handle_window_event(SDL_WindowEvent const& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            throw PlatformExit(ExitStatus::played, "");
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            show({0, 0}, Redraw::whole);
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            // The surface keeps the picture: send it again, unless the window changed size.
            if (SDL_GetWindowSurface(m_window.get()) == m_surface && m_surface != nullptr)
                SDL_UpdateWindowSurface(m_window.get());
            else
                show({0, 0}, Redraw::whole);
            return;
        default:
            return;
    }
}

void WindowPlatform::handle_event(SDL_Event const& event) {
    switch (event.type) {
        case SDL_QUIT:
            if (m_connection && m_connection->broken())
                throw PlatformExit(ExitStatus::platform_failed,
                                   "lost the connection to the display");
            throw PlatformExit(ExitStatus::played, "");
        case SDL_WINDOWEVENT:
            handle_window_event(event.window);
            return;
        case SDL_SYSWMEVENT:
            if (XEvent const& x = event.syswm.msg->msg.x11.event;
                x.type == KeyPress && x.xkey.keycode != 0)
                m_window_system_press = true;  // keycode 0 carries an input method's text
            return;
        case SDL_KEYDOWN: {
            // On X11 a press the input method kept for a composition comes without its event.
            bool const composing = m_connection->is_x11() && !m_window_system_press;
            m_window_system_press = false;
            m_key_held = true;
            take_keys(m_translator.translate(
                event, composing ? KeyPressSource::composing : KeyPressSource::window_system));
            return;
        }
        case SDL_KEYUP:
            m_key_held = false;
            break;
        default:
            break;
    }
    take_keys(m_translator.translate(event));
}

void WindowPlatform::take_keys(KeyTranslation const& translation) {
    if (!translation.codes.empty() || translation.toggle_fullscreen || translation.save_screen)
        m_idle.key_came();
    m_keys.insert(m_keys.end(), translation.codes.begin(), translation.codes.end());
    if (translation.toggle_fullscreen) toggle_fullscreen();
    if (translation.save_screen) save_screen();
}

unsigned char WindowPlatform::next_key() {
    enter_graphics();
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle_event(event);
        take_keys(m_translator.end_of_events());
        if (!m_keys.empty()) break;
        if (m_title_until && std::chrono::steady_clock::now() >= *m_title_until) {
            show_title(k_title);
            m_title_until.reset();
        }
        m_idle.check();
        wait_for_events();
    }
    unsigned char const key = m_keys.front();
    m_keys.pop_front();
    return key;
}

// How long the wait may sleep: for ever, unless the title must be put back or the player has
// been away for the idle exit's time.
int WindowPlatform::wait_timeout_ms() const {
    int timeout = -1;
    if (m_key_held && !m_connection->is_x11()) timeout = k_held_key_wait_ms;
    if (m_title_until) {
        auto const left = std::chrono::ceil<std::chrono::milliseconds>(
            *m_title_until - std::chrono::steady_clock::now());
        int const title_ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        timeout = timeout < 0 ? title_ms : std::min(timeout, title_ms);
    }
    return m_idle.wait_ms(timeout);
}

// Sleeps until the display or a signal has something; SDL's own wait cannot see signals.
void WindowPlatform::wait_for_events() {
    if (m_connection->fd() < 0) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait_timeout_ms())) handle_event(event);
        return;
    }
    if (!m_connection->prepare_to_sleep()) return;
    std::array<pollfd, 2> fds = {
        {{m_connection->fd(), POLLIN, 0}, {m_signals->read_fd(), POLLIN, 0}}};
    poll(fds.data(), fds.size(), wait_timeout_ms());
    m_connection->after_sleep();
    if (std::vector<int> const signals = m_signals->take(); !signals.empty())
        throw PlatformExit::by_signal(signals.front());
}

}  // namespace runes
