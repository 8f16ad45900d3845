// The game in one Win32 window: the screen scaled by the display layer's own scaler to the
// client area and drawn with SetDIBitsToDevice, only the rows a page changed; keys from the
// window's messages; a key wait that sleeps in GetMessage. Built by the Windows entry file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "display/clock.hpp"
#include "display/idle_exit.hpp"
#include "display/picture_scaler.hpp"
#include "display/platform.hpp"
#include "display/screen.hpp"
#include "display/window_settings.hpp"
#include "platform/windows/png.hpp"
#include "platform/windows/window_keys.hpp"

namespace runes {

// The window's least client size: the picture's base at 100 %, grown with the display's scale,
// but never more than the screen's usable area, which the window then fits.
Size least_client_size(PixelShape shape, unsigned dpi, Size work_area);

// The client size the window opens at: the given whole scale (or with 0 the largest that fits),
// at least the least size, at most the usable area.
Size opening_client_size(WindowSettings const& settings, unsigned dpi, Size work_area);

class WindowPlatform final : public Platform {
public:
    WindowPlatform(WindowSettings settings, Clock clock);
    ~WindowPlatform() override;
    WindowPlatform(WindowPlatform const&) = delete;
    WindowPlatform& operator=(WindowPlatform const&) = delete;

    void enter_graphics() override;
    void present(Screen const& screen) override;
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock.now(); }

    // The window's side of its messages, for the window procedure.
    LRESULT handle_message(HWND window, UINT message, WPARAM w, LPARAM l);

private:
    void open_window();
    void resize_picture();
    void blit(HDC device, RowSpan rows);
    void paint();
    void wait_for_message();
    void take_key_message(MSG const& message);
    void take_typed_text(MSG const& message);
    void toggle_fullscreen();
    void save_screen();
    void limit_size(MINMAXINFO& limits) const;
    void show_title(std::wstring const& title);

    WindowSettings m_settings;
    Clock m_clock;
    IdleTimer m_idle;
    HWND m_window = nullptr;
    bool m_closed = false;
    bool m_fullscreen = false;
    WINDOWPLACEMENT m_placement{};          // the windowed place, while fullscreen
    std::optional<PictureScaler> m_scaler;  // for the client area's size
    std::vector<std::uint32_t> m_pixels;    // the client area's picture, row by row
    Screen m_screen;                        // the last screen presented
    WindowKeyTranslator m_translator;
    std::deque<unsigned char> m_keys;
    std::optional<PngEncoder> m_encoder;  // made at the first PrintScreen: COM is slow to start
};

}  // namespace runes
