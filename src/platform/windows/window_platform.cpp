// The window's class, size rules and messages. Keys are taken in the message loop, before
// dispatch, so that each key-down decides whether it types text; the window procedure sees the
// rest. Nothing is thrown through the system's calls: a closing sets a flag the loop reads.
#include "platform/windows/window_platform.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/windows/wide_text.hpp"
#include "platform/windows/window_object.hpp"
#include "platform/windows/window_picture.hpp"
#include "text/path_text.hpp"

namespace runes {
namespace {

constexpr wchar_t const* k_window_class = L"RunesWindow";
constexpr wchar_t const* k_title = L"Rune Orvex";
constexpr DWORD k_window_style = WS_OVERLAPPEDWINDOW;
constexpr UINT_PTR k_title_timer = 1;
constexpr UINT k_title_message_ms = 4000;
constexpr unsigned k_standard_dpi = 96;

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    WindowPlatform* const platform = window_object<WindowPlatform>(window, message, l);
    if (platform == nullptr) return DefWindowProcW(window, message, w, l);
    return platform->handle_message(window, message, w, l);
}

int scaled(int length, unsigned dpi) {
    return static_cast<int>((static_cast<long long>(length) * dpi + k_standard_dpi - 1) /
                            k_standard_dpi);
}

// The frame around a client area at this DPI.
Size frame_size(unsigned dpi) {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&frame, k_window_style, FALSE, 0, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

MONITORINFO monitor_of(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    return info;
}

// The usable area of a monitor left for a client area, once the frame is taken off.
Size client_work_area(MONITORINFO const& monitor, unsigned dpi) {
    Size const frame = frame_size(dpi);
    RECT const& work = monitor.rcWork;
    return {std::max(1L, work.right - work.left - frame.width),
            std::max(1L, work.bottom - work.top - frame.height)};
}

void register_window_class(HINSTANCE instance) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_HREDRAW | CS_VREDRAW;
    type.lpfnWndProc = window_procedure;
    type.hInstance = instance;
    type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    type.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = k_window_class;
    RegisterClassExW(&type);
}

}  // namespace

Size least_client_size(PixelShape shape, unsigned dpi, Size work_area) {
    Size const base = picture_base(shape);
    return {std::min(scaled(base.width, dpi), work_area.width),
            std::min(scaled(base.height, dpi), work_area.height)};
}

Size opening_client_size(WindowSettings const& settings, unsigned dpi, Size work_area) {
    int const scale = opening_scale(settings.scale, work_area, settings.pixel_shape);
    Size const wanted = initial_window_size(scale, work_area, settings.pixel_shape);
    Size const least = least_client_size(settings.pixel_shape, dpi, work_area);
    return {std::min(std::max(wanted.width, least.width), work_area.width),
            std::min(std::max(wanted.height, least.height), work_area.height)};
}

WindowPlatform::WindowPlatform(WindowSettings settings, Clock clock)
    : m_settings(settings), m_clock(clock), m_idle(settings.idle_exit) {}

WindowPlatform::~WindowPlatform() {
    if (m_window != nullptr) DestroyWindow(m_window);
}

void WindowPlatform::enter_graphics() {
    if (m_window == nullptr) open_window();
}

// Centred on the main monitor's usable area, at the given scale when it fits, said in one line
// when it does not.
void WindowPlatform::open_window() {
    HINSTANCE const instance = GetModuleHandleW(nullptr);
    register_window_class(instance);
    MONITORINFO const monitor = monitor_of(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
    unsigned const dpi = GetDpiForSystem();
    Size const area = client_work_area(monitor, dpi);
    Size const client = opening_client_size(m_settings, dpi, area);
    Size const frame = frame_size(dpi);
    Size const outer{client.width + frame.width, client.height + frame.height};
    RECT const& work = monitor.rcWork;
    int const x = work.left + std::max(0L, (work.right - work.left - outer.width) / 2);
    int const y = work.top + std::max(0L, (work.bottom - work.top - outer.height) / 2);
    m_window = CreateWindowExW(0, k_window_class, k_title, k_window_style, x, y, outer.width,
                               outer.height, nullptr, nullptr, instance, this);
    if (m_window == nullptr)
        throw PlatformExit(ExitStatus::platform_failed,
                           "cannot open a window: " + last_error_message());
    ShowWindow(m_window, SW_SHOWDEFAULT);
    if (m_settings.start_mode == StartMode::fullscreen) toggle_fullscreen();
    resize_picture();
    UpdateWindow(m_window);
}

void WindowPlatform::present(Screen const& screen) {
    enter_graphics();
    RowSpan const changed = changed_rows(m_screen, screen);
    m_screen = screen;
    if (!m_scaler) return;
    RowSpan const rows = m_scaler->draw_rows(m_screen, changed, m_pixels, m_scaler->output().width);
    if (rows.empty()) return;
    HDC const device = GetDC(m_window);
    blit(device, rows);
    ReleaseDC(m_window, device);
}

unsigned char WindowPlatform::next_key() {
    enter_graphics();
    while (m_keys.empty()) {
        if (m_closed) throw PlatformExit(ExitStatus::played, "");
        wait_for_message();
        MSG message;
        BOOL const got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1)
            throw PlatformExit(ExitStatus::platform_failed,
                               "cannot wait for keys: " + last_error_message());
        if (got == 0) throw PlatformExit(ExitStatus::played, "");
        take_key_message(message);
    }
    unsigned char const key = m_keys.front();
    m_keys.pop_front();
    return key;
}

// With an idle exit, no message for its time ends the game; without, GetMessageW waits.
void WindowPlatform::wait_for_message() {
    MSG waiting;
    while (!PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
        int const idle_ms = m_idle.wait_ms(-1);
        if (idle_ms < 0) return;
        if (MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(idle_ms), QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT)
            m_idle.check();
    }
}

void WindowPlatform::take_key_message(MSG const& message) {
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN ||
        message.message == WM_CHAR)
        m_idle.key_came();
    switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            bool const repeat = (message.lParam & (1 << 30)) != 0;
            HeldModifiers const held{GetKeyState(VK_MENU) < 0, GetKeyState(VK_CONTROL) < 0};
            KeyDecision const decision =
                m_translator.key_down(static_cast<unsigned>(message.wParam), repeat, held);
            m_keys.insert(m_keys.end(), decision.codes.begin(), decision.codes.end());
            if (decision.action == KeyAction::typed_text) take_typed_text(message);
            if (decision.action == KeyAction::toggle_fullscreen) toggle_fullscreen();
            if (decision.action == KeyAction::system_key) DispatchMessageW(&message);
            return;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Not dispatched: Alt let go alone would open the window's menu and take a key.
            if (m_translator.key_up(static_cast<unsigned>(message.wParam))) save_screen();
            return;
        case WM_CHAR:
            for (char const code : m_translator.character(static_cast<wchar_t>(message.wParam)))
                m_keys.push_back(static_cast<unsigned char>(code));
            return;
        case WM_SYSCHAR:
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR:
            return;
        default:
            DispatchMessageW(&message);
    }
}

// The characters a key-down types are posted at once: taken here, they cannot be mistaken for a
// later key's.
void WindowPlatform::take_typed_text(MSG const& message) {
    TranslateMessage(&message);
    TypedMessages typed;
    MSG next;
    while (PeekMessageW(&next, message.hwnd, WM_CHAR, WM_DEADCHAR, PM_REMOVE)) {
        if (next.message == WM_CHAR)
            typed.characters.push_back(static_cast<wchar_t>(next.wParam));
        else
            typed.dead_key = true;
    }
    for (char const code : m_translator.typed(typed))
        m_keys.push_back(static_cast<unsigned char>(code));
}

LRESULT WindowPlatform::handle_message(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CLOSE:
            m_closed = true;  // the key wait ends the game; the window goes with the platform
            return 0;
        case WM_SIZE:
            if (w != SIZE_MINIMIZED && m_window != nullptr) resize_picture();
            return 0;
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the picture covers the whole client area, bars included
        case WM_GETMINMAXINFO:
            if (m_window != nullptr) limit_size(*reinterpret_cast<MINMAXINFO*>(l));
            return 0;
        case WM_DPICHANGED: {
            RECT const* const suggested = reinterpret_cast<RECT const*>(l);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_TIMER:
            if (w != k_title_timer) break;
            KillTimer(window, k_title_timer);
            show_title(k_title);
            return 0;
        case WM_SYSCOMMAND:
            // Alt alone opens no menu: the game takes every key.
            if ((w & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, w, l);
}

void WindowPlatform::resize_picture() {
    RECT client{};
    GetClientRect(m_window, &client);
    Size const size{client.right - client.left, client.bottom - client.top};
    if (size.width <= 0 || size.height <= 0) return;
    if (m_scaler && m_scaler->output() == size) return;
    m_scaler.emplace(size, m_settings.pixel_shape);
    m_pixels.assign(static_cast<std::size_t>(size.width) * size.height, k_opaque_black);
    m_scaler->draw(m_screen, m_pixels, size.width);
    InvalidateRect(m_window, nullptr, FALSE);
}

// A 32-bit top-down DIB is the scaler's words as they are: blue, green, red, unused.
void WindowPlatform::blit(HDC device, RowSpan rows) {
    int const width = m_scaler->output().width;
    int const height = rows.end - rows.first;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(device, 0, rows.first, static_cast<DWORD>(width), static_cast<DWORD>(height),
                      0, 0, 0, static_cast<UINT>(height),
                      m_pixels.data() + static_cast<std::size_t>(rows.first) * width, &info,
                      DIB_RGB_COLORS);
}

void WindowPlatform::paint() {
    PAINTSTRUCT paint{};
    HDC const device = BeginPaint(m_window, &paint);
    if (m_scaler) blit(device, {0, m_scaler->output().height});
    EndPaint(m_window, &paint);
}

// The least size grows with the display's scale, but a screen smaller than it is fitted.
void WindowPlatform::limit_size(MINMAXINFO& limits) const {
    if (m_fullscreen) return;
    unsigned const dpi = GetDpiForWindow(m_window);
    MONITORINFO const monitor = monitor_of(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST));
    Size const least =
        least_client_size(m_settings.pixel_shape, dpi, client_work_area(monitor, dpi));
    Size const frame = frame_size(dpi);
    limits.ptMinTrackSize = {least.width + frame.width, least.height + frame.height};
}

// Borderless over the whole monitor the window is on; back to the place it had.
void WindowPlatform::toggle_fullscreen() {
    if (!m_fullscreen) {
        m_placement.length = sizeof m_placement;
        GetWindowPlacement(m_window, &m_placement);
        RECT const area =
            monitor_of(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST)).rcMonitor;
        m_fullscreen = true;
        SetWindowLongPtrW(m_window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(m_window, HWND_TOP, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        return;
    }
    m_fullscreen = false;
    SetWindowLongPtrW(m_window, GWL_STYLE, k_window_style | WS_VISIBLE);
    SetWindowPlacement(m_window, &m_placement);
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

void WindowPlatform::save_screen() {
    if (!m_encoder) m_encoder.emplace();
    SavedPicture const saved = save_screen_picture(m_screen, *m_encoder);
    std::string title = "Rune Orvex - picture saved as " + utf8_of_path(saved.path);
    if (!saved.failure.empty())
        title = saved.folder.empty() ? "Rune Orvex - cannot save a picture: " + saved.failure
                                     : "Rune Orvex - cannot save a picture in " +
                                           utf8_of_path(saved.folder) + ": " + saved.failure;
    show_title(wide_from_utf8(title));
    SetTimer(m_window, k_title_timer, k_title_message_ms, nullptr);
}

void WindowPlatform::show_title(std::wstring const& title) {
    SetWindowTextW(m_window, title.c_str());
}

}  // namespace runes
