// The window is laid out for its monitor's DPI, and again when it moves to another: the font,
// the margins and the button grow with the display's scale. Its dialog keys (Esc, Enter, Tab)
// come from IsDialogMessageW.
#include "platform/windows/text_window.hpp"

#include <windows.h>

#include <algorithm>
#include <string>

#include "display/picture_layout.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/window_object.hpp"

namespace runes {
namespace {

// Shows a text in a window of its own and returns when that window is gone. The object lives on
// the caller's stack: open() creates the window, measures the text and places the controls, then
// run() pumps messages until WM_DESTROY posts the quit message. The system's messages reach the
// object through the pointer kept in the window's user data. Font, margins and layout follow from
// m_dpi, so whatever changes it must make the font again before the controls are laid out.
constexpr wchar_t const* k_class = L"RunesTextWindow";
constexpr DWORD k_style = WS_OVERLAPPEDWINDOW;
constexpr int k_text_id = 100;  // apart from IDOK and IDCANCEL, which close the window
constexpr int k_font_points = 10;
constexpr int k_margin = 8;  // at 96 DPI, as every length below
constexpr Size k_button{88, 26};

// Lines and the widest of them, in characters.
Size text_extent(std::wstring_view text) {
    // A text without a line feed is still one line, so the height starts at 1; a line feed at the
    // very end adds an empty line.
    Size extent{0, 1};
    int column = 0;
    for (wchar_t const c : text) {
        if (c == L'\n') {
            ++extent.height;
            column = 0;
        } else {
            extent.width = std::max(extent.width, ++column);
        }
    }
    return extent;
}

// The edit control breaks lines at CR LF, so each LF gets a CR before it. The input is expected to
// hold bare line feeds: a CR already there would be doubled.
std::wstring with_crlf(std::string_view text) {
    std::wstring wide;
    for (wchar_t const c : wide_from_utf8(text)) {
        if (c == L'\n') wide += L'\r';
        wide += c;
    }
    return wide;
}

class TextWindow {
public:
    explicit TextWindow(std::string_view text) : m_text(with_crlf(text)) {}
    ~TextWindow() {
        if (m_font != nullptr) DeleteObject(m_font);
    }
    // The window's user data holds this object's address and the destructor deletes the font, so a
    // copy would delete the same font twice.
    TextWindow(TextWindow const&) = delete;
    TextWindow& operator=(TextWindow const&) = delete;

    void open();
    void run();
    LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l);

private:
    // MulDiv rounds to the nearest: 26 at 120 DPI is 32.5 and becomes 33.
    int scaled(int length) const { return MulDiv(length, static_cast<int>(m_dpi), 96); }
    void make_font();
    void make_controls(DWORD scroll_bars);
    Size wanted_size() const;
    void lay_out();

    std::wstring m_text;
    HWND m_window = nullptr;
    HWND m_field = nullptr;
    HWND m_button = nullptr;
    HFONT m_font = nullptr;
    unsigned m_dpi = 96;
    Size m_cell{8, 16};  // one character of the font
};

LRESULT CALLBACK text_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Messages that come ahead of WM_NCCREATE find no object yet and get the default handling.
    TextWindow* const text = window_object<TextWindow>(window, message, l);
    if (text == nullptr) return DefWindowProcW(window, message, w, l);
    return text->handle(window, message, w, l);
}

void register_class(HINSTANCE instance) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = text_window_procedure;
    type.hInstance = instance;
    type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpszClassName = k_class;
    RegisterClassExW(&type);
}

void TextWindow::make_font() {
    if (m_font != nullptr) DeleteObject(m_font);
    // A negative height asks for the size of the characters without the leading: 10 points at 96
    // DPI is -13, at 144 DPI -20.
    m_font =
        CreateFontW(-MulDiv(k_font_points, static_cast<int>(m_dpi), 72), 0, 0, 0, FW_NORMAL, FALSE,
                    FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN, L"Consolas");
    HDC const device = GetDC(m_window);
    HGDIOBJ const before = SelectObject(device, m_font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(device, &metrics);
    // A font still selected in a device cannot be deleted, so the earlier one goes back before the
    // device is released.
    SelectObject(device, before);
    ReleaseDC(m_window, device);
    m_cell = {std::max(1L, metrics.tmAveCharWidth), std::max(1L, metrics.tmHeight)};
    // On the first call, from open(), the field does not exist yet and make_controls() hands it
    // the font. The button keeps the stock font throughout.
    if (m_field != nullptr)
        SendMessageW(m_field, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
}

// The whole text with its margins, the button beneath, and the frame around.
Size TextWindow::wanted_size() const {
    Size const extent = text_extent(m_text);
    int const scroll_bar = GetSystemMetricsForDpi(SM_CXVSCROLL, m_dpi);
    // Three margins stand above the field, between field and button, and below the button; one
    // cell each way is spare. With 60 by 30 characters of 8 x 16, 96 DPI and a scroll bar of 17,
    // the client area is 480+16+17+8 = 521 wide and 480+24+26+16 = 546 high.
    RECT outer{0, 0, extent.width * m_cell.width + 2 * scaled(k_margin) + scroll_bar + m_cell.width,
               extent.height * m_cell.height + 3 * scaled(k_margin) + scaled(k_button.height) +
                   m_cell.height};
    AdjustWindowRectExForDpi(&outer, k_style, FALSE, 0, m_dpi);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void TextWindow::lay_out() {
    RECT client{};
    GetClientRect(m_window, &client);
    int const margin = scaled(k_margin);
    Size const button{scaled(k_button.width), scaled(k_button.height)};
    // In a client area 400 high at 96 DPI the button starts at 400-8-26 = 366 and the field is 350
    // high, which leaves 8 between them. The lower bounds keep positions and sizes positive when
    // the window is dragged very small.
    int const button_top =
        std::max(margin, static_cast<int>(client.bottom) - margin - button.height);
    MoveWindow(m_field, margin, margin, std::max(1, static_cast<int>(client.right) - 2 * margin),
               std::max(1, button_top - 2 * margin), TRUE);
    MoveWindow(m_button, std::max(margin, static_cast<int>(client.right) - margin - button.width),
               button_top, button.width, button.height, TRUE);
}

// The read-only field of the text, and the Close button.
void TextWindow::make_controls(DWORD scroll_bars) {
    HINSTANCE const instance = GetModuleHandleW(nullptr);
    // ES_AUTOHSCROLL keeps long lines from wrapping, so the line count in wanted_size() holds.
    // Both controls start with no size; lay_out() gives them their places.
    m_field = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", m_text.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | scroll_bars | ES_MULTILINE |
                                  ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                              0, 0, 0, 0, m_window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(k_text_id)), instance,
                              nullptr);
    // With IDOK as its id, a click and Enter both arrive as WM_COMMAND with IDOK; Esc arrives as
    // IDCANCEL.
    m_button = CreateWindowExW(
        0, L"BUTTON", L"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
        m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance, nullptr);
    SendMessageW(m_field, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    SendMessageW(m_button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
}

// Hidden until it has its size: the one that fits its monitor, centred on the usable area.
void TextWindow::open() {
    HINSTANCE const instance = GetModuleHandleW(nullptr);
    register_class(instance);
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT const& work = monitor.rcWork;
    // The small size is a placeholder. What matters is the corner, which puts the window on the
    // chosen monitor so that GetDpiForWindow answers for that one.
    m_window = CreateWindowExW(0, k_class, L"Rune Orvex", k_style, work.left, work.top, 100, 100,
                               nullptr, nullptr, instance, this);
    if (m_window == nullptr) return;
    m_dpi = GetDpiForWindow(m_window);
    // The order is fixed: the font needs the DPI, the wanted size needs the font's cell, and the
    // scroll bars, which are styles given at creation, need the wanted size.
    make_font();
    Size const wanted = wanted_size();
    // A text that wants 521 x 1200 on a usable area of 1920 x 1040 gets 521 x 1040 and a vertical
    // scroll bar, whose width is already counted in the 521.
    Size const size{std::min(wanted.width, static_cast<int>(work.right - work.left)),
                    std::min(wanted.height, static_cast<int>(work.bottom - work.top))};
    // Scroll bars only where the screen is too small for the text.
    DWORD const scroll_bars = (size.width < wanted.width ? WS_HSCROLL : 0) |
                              (size.height < wanted.height ? WS_VSCROLL : 0);
    make_controls(scroll_bars);
    SetWindowPos(m_window, nullptr, work.left + (work.right - work.left - size.width) / 2,
                 work.top + (work.bottom - work.top - size.height) / 2, size.width, size.height,
                 SWP_NOZORDER);
    // WM_SIZE comes only when the size really changes, so the first layout is also asked for
    // outright.
    lay_out();
    ShowWindow(m_window, SW_SHOWNORMAL);
    SetFocus(m_field);
    SendMessageW(m_field, EM_SETSEL, 0, 0);
}

void TextWindow::run() {
    if (m_window == nullptr) return;
    MSG message;
    // Stops on WM_QUIT, which gives 0, and on an error, which gives -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A message IsDialogMessageW has taken is already translated and dispatched; sending it on
        // would handle it twice.
        if (IsDialogMessageW(m_window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LRESULT TextWindow::handle(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_SIZE:
            // Sizes reported before make_controls() has run have nothing to lay out.
            if (m_field != nullptr) lay_out();
            return 0;
        case WM_DPICHANGED: {
            // DPI and font change before the window is moved, because the WM_SIZE that the move
            // sends lays the controls out by m_dpi.
            m_dpi = HIWORD(w);
            make_font();
            RECT const* const suggested = reinterpret_cast<RECT const*>(l);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CTLCOLORSTATIC:  // the read-only field on the window's own colours
            SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOW));
            SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
            // The brush belongs to the system and must not be deleted.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        case WM_COMMAND:
            if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) DestroyWindow(window);
            return 0;
        // Every way of closing ends here: the button and the keys through DestroyWindow above, the
        // title bar through the default handling of WM_CLOSE. The quit message then ends run().
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, w, l);
    }
}

}  // namespace

// If the window cannot be created, open() leaves m_window null and run() returns at once, so
// nothing is shown and nothing waits.
void show_text_window(std::string_view text) {
    TextWindow window(text);
    window.open();
    window.run();
}

}  // namespace runes
