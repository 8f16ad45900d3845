// The window's loop: dispatch what the compositor sent, draw when a configure or a present asks
// for it and a buffer is free, hand keys to the game, else sleep in one poll() on the display and
// the signal pipe until something comes (or a held key's next repeat is due).
#include "platform/window/wayland_window.hpp"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

#include "platform/window/title_bar.hpp"
#include "platform/window/window_drivers.hpp"
#include "platform/window/window_screenshot.hpp"

namespace runes {
namespace {

// Opens the window, keeps its picture current and gives the game its keys. The first present or
// next_key opens it through enter_graphics, which waits for the first configure. Handlers called
// during dispatch record state such as m_size, m_scale and m_close_asked; m_commit_due marks that
// show has a frame to commit, and it stays set while no buffer is free. next_key is the loop: it
// dispatches, shows, collects keys and sleeps in wait_for_events, where a signal or a lost display
// ends it by PlatformExit.
constexpr char const* k_title = "Rune Orvex";
constexpr std::chrono::seconds k_title_message_time{4};

[[noreturn]] void lost_display() {
    throw PlatformExit(ExitStatus::platform_failed, "lost the connection to the display");
}

Size times(Size size, int factor) {
    return {size.width * factor, size.height * factor};
}

}  // namespace

struct WaylandWindow::Listeners {
    static void enter(void* data, wl_surface*, wl_output* output) {
        auto& self = *static_cast<WaylandWindow*>(data);
        self.m_outputs.push_back(output);
        self.outputs_changed();
    }
    static void leave(void* data, wl_surface*, wl_output* output) {
        auto& self = *static_cast<WaylandWindow*>(data);
        std::erase(self.m_outputs, output);
        self.outputs_changed();
    }
    static constexpr wl_surface_listener k_surface = {enter, leave};
};

WaylandWindow::WaylandWindow(std::unique_ptr<WaylandDisplay> display, WindowSettings settings,
                             Clock clock)
    : m_settings(settings),
      m_clock(clock),
      m_idle(settings.idle_exit),
      m_display(std::move(display)),
      m_pictures(m_display->shm()),
      m_scale(m_display->largest_scale()) {}

// The seat watcher goes first, so no seat change can reach a keyboard or pointer already gone; the
// frame, built on m_surface, goes before the surface.
WaylandWindow::~WaylandWindow() {
    m_display->watch_seat(nullptr);
    m_pointer.reset();
    m_keyboard.reset();
    m_frame.reset();
    if (m_surface) wl_surface_destroy(m_surface);
    wl_display_flush(m_display->display());
}

Size WaylandWindow::opening_size() const {
    return opening_window_size(m_settings, m_display->first_output_area());
}

void WaylandWindow::enter_graphics() {
    if (m_surface) return;
    m_floating = opening_size();
    m_surface = wl_compositor_create_surface(m_display->compositor());
    wl_surface_add_listener(m_surface, &Listeners::k_surface, this);
    m_frame =
        std::make_unique<WaylandFrame>(*m_display, m_surface, static_cast<FrameEvents&>(*this));
    m_frame->set_title(k_title);
    m_frame->set_min_size(
        least_window_size(m_display->first_output_area(), m_settings.pixel_shape));
    if (m_settings.start_mode == StartMode::fullscreen) m_frame->set_fullscreen(true);
    m_keyboard = std::make_unique<WaylandKeyboard>(*m_display);
    m_pointer = std::make_unique<WaylandPointer>(*m_display, static_cast<PointerButtons&>(*this));
    m_display->watch_seat(static_cast<WaylandDisplay::SeatWatcher*>(this));
    seat_changed(m_display->seat_capabilities());
    m_signals.emplace(ending_signals());
    m_frame->map();
    while (!m_configured) {
        wait_for_events(-1);
        if (m_close_asked) throw PlatformExit(ExitStatus::played, "");
    }
    // The first frame is the game's first page, which present() sends.
}

// Each configure needs a commit in answer, so one falls due even when the size is the same.
// m_floating keeps the last size outside fullscreen for floating_size to return.
void WaylandWindow::configured(Size content, bool fullscreen) {
    m_size = content;
    m_fullscreen = fullscreen;
    if (!fullscreen) m_floating = content;
    m_configured = true;
    m_commit_due = true;
}

// Takes the largest scale among the outputs under the window: across one at 1 and one at 2 it
// draws at 2. On no output it keeps the old scale.
void WaylandWindow::outputs_changed() {
    int scale = 1;
    for (wl_output* output : m_outputs)
        scale = std::max(scale, m_display->scale_of(output));
    if (m_outputs.empty() || scale == m_scale) return;
    m_scale = scale;
    m_commit_due = true;
}

void WaylandWindow::present(Screen const& screen) {
    enter_graphics();
    // Compares against the previous screen, so it has to run before m_screen is replaced.
    m_pictures.screen_changed(changed_rows(m_screen, screen));
    m_screen = screen;
    m_commit_due = true;
    show();
}

// Draws what the free buffer lacks and commits it; without a free buffer, waits for a release.
void WaylandWindow::show() {
    if (!m_configured || !m_commit_due) return;
    int const bar_rows = m_frame->title_height() * m_scale;
    Size const content = times(m_size, m_scale);
    ShmBuffer* const buffer = m_pictures.free_buffer({content.width, content.height + bar_rows});
    if (buffer == nullptr) return;
    draw(*buffer, bar_rows);
    commit(*buffer, m_damage);
}

// The title bar when it changed, then the content below it: whole in a new buffer, else the
// rows the screen changed since this buffer was shown.
void WaylandWindow::draw(ShmBuffer& buffer, int bar_rows) {
    Size const content = times(m_size, m_scale);
    int const width = content.width;
    if (!m_scaler || m_scaler->output() != content)
        m_scaler.emplace(content, m_settings.pixel_shape);
    // A buffer of the same size with another bar (fullscreen) has its picture elsewhere.
    bool const fresh = buffer.fresh() || buffer.drawn_bar_rows != bar_rows;
    m_damage = {0, 0};
    if (bar_rows > 0 && (fresh || buffer.bar_version != m_frame->bar_version())) {
        draw_title_bar(buffer.pixels(), width, width, m_scale, m_frame->title(), m_frame->active());
        m_damage = {0, bar_rows};
    }
    std::span<std::uint32_t> const below =
        buffer.pixels().subspan(static_cast<std::size_t>(bar_rows) * width);
    RowSpan rows{0, content.height};
    if (fresh)
        m_scaler->draw(m_screen, below, width);
    else
        rows = m_scaler->draw_rows(m_screen, buffer.stale, below, width);
    buffer.drawn(bar_rows, m_frame->bar_version());
    // rows count from the content's top, the damage from the buffer's. With a 60-row bar, rows 100
    // to 140 become 160 to 200; if the bar was drawn too, the one span runs from 0 to 200.
    if (!rows.empty())
        m_damage = {m_damage.empty() ? bar_rows + rows.first : 0, bar_rows + rows.end};
}

// Commits even without damage, since a configure may be waiting for it. m_committed_scale starts
// at 0, so the first commit sends the scale, and a new scale takes effect together with the buffer
// drawn for it.
void WaylandWindow::commit(ShmBuffer& buffer, RowSpan damage) {
    if (m_committed_scale != m_scale) {
        wl_surface_set_buffer_scale(m_surface, m_scale);
        m_committed_scale = m_scale;
    }
    wl_surface_attach(m_surface, buffer.buffer(), 0, 0);
    if (!damage.empty())
        wl_surface_damage_buffer(m_surface, 0, damage.first, buffer.size().width,
                                 damage.end - damage.first);
    wl_surface_commit(m_surface);
    buffer.attached();
    m_commit_due = false;
    wl_display_flush(m_display->display());
}

void WaylandWindow::take_keys(KeyTranslation const& translation) {
    if (!translation.codes.empty() || translation.toggle_fullscreen || translation.save_screen)
        m_idle.key_came();
    m_keys.insert(m_keys.end(), translation.codes.begin(), translation.codes.end());
    if (translation.toggle_fullscreen) m_frame->set_fullscreen(!m_fullscreen);
    if (translation.save_screen) save_screen();
}

void WaylandWindow::save_screen() {
    SavedPicture const saved = save_screen_picture(m_screen);
    set_title(saved_picture_title(k_title, saved));
    m_title_until = std::chrono::steady_clock::now() + k_title_message_time;
}

void WaylandWindow::set_title(std::string const& title) {
    m_frame->set_title(title);
    m_commit_due = true;  // the bar the window draws shows it
}

void WaylandWindow::seat_changed(std::uint32_t capabilities) {
    m_keyboard->seat_changed(capabilities);
    m_pointer->seat_changed(capabilities);
}

// Only the frame takes the pointer: its bar, and the content's corner for resizing.
void WaylandWindow::pressed(std::uint32_t serial, std::uint32_t button, double x, double y) {
    int const bar = m_frame->title_height();
    if (y < bar) {
        m_frame->pressed_on_bar(m_display->seat(), serial, button, x, y, m_size.width);
        return;
    }
    constexpr int k_corner = 16;
    // Places count from the surface's top left, bar included: with content of 800 by 600 under a
    // bar of 30, the corner begins at x 784, y 614.
    if (button == BTN_LEFT && !m_fullscreen && x >= m_size.width - k_corner &&
        y >= bar + m_size.height - k_corner)
        m_frame->resize_from_corner(m_display->seat(), serial);
}

void WaylandWindow::released(std::uint32_t button, double x, double y) {
    m_frame->released_on_bar(button, x, y, m_size.width);
}

unsigned char WaylandWindow::next_key() {
    enter_graphics();
    for (;;) {
        dispatch_queued();
        if (m_close_asked) throw PlatformExit(ExitStatus::played, "");
        show();
        int const repeat_ms = m_keyboard->repeat(std::chrono::steady_clock::now());
        take_keys(m_keyboard->take());
        if (!m_keys.empty()) break;
        m_keyboard->prepare();  // the first frame is out: the keys' tables no longer delay it
        if (m_title_until && std::chrono::steady_clock::now() >= *m_title_until) {
            set_title(k_title);
            m_title_until.reset();
        }
        m_idle.check();
        wait_for_events(wait_timeout_ms(repeat_ms));
    }
    unsigned char const key = m_keys.front();
    m_keys.pop_front();
    return key;
}

// For ever, unless a held key repeats, the title must be put back or the player has been away
// for the idle exit's time.
int WaylandWindow::wait_timeout_ms(int repeat_ms) const {
    auto const now = std::chrono::steady_clock::now();
    int timeout = repeat_ms;
    if (m_title_until) {
        auto const left = std::chrono::ceil<std::chrono::milliseconds>(*m_title_until - now);
        int const title_ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        timeout = timeout < 0 ? title_ms : std::min(timeout, title_ms);
    }
    return m_idle.wait_ms(timeout);
}

void WaylandWindow::dispatch_queued() {
    if (wl_display_dispatch_pending(m_display->display()) < 0) lost_display();
}

// Wayland's read protocol: nothing queued, everything sent, then one poll() with the signals.
void WaylandWindow::wait_for_events(int timeout_ms) {
    wl_display* const display = m_display->display();
    // prepare_read refuses while events are queued. Once it succeeds it must be ended by
    // read_events or cancel_read, and each path below does one of them.
    while (wl_display_prepare_read(display) != 0)
        dispatch_queued();
    // EAGAIN is a full socket, not a lost one: what is left stays buffered for a later flush.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        lost_display();
    }
    std::array<pollfd, 2> fds = {
        {{wl_display_get_fd(display), POLLIN, 0}, {m_signals->read_fd(), POLLIN, 0}}};
    // A timeout, an interrupted poll or a wake by the signal pipe alone leaves nothing to read
    // here, so the read is cancelled.
    if (poll(fds.data(), fds.size(), timeout_ms) > 0 && fds[0].revents != 0) {
        if (wl_display_read_events(display) < 0) lost_display();
    } else {
        wl_display_cancel_read(display);
    }
    dispatch_queued();
    if (std::vector<int> const signals = m_signals->take(); !signals.empty())
        throw PlatformExit::by_signal(signals.front());
}

}  // namespace runes
