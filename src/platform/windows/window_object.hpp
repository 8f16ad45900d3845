// The object a window procedure serves, kept in the window's user data from its creation on.
// Used by the window platform's window and the console's hidden session window.
#pragma once

#include <windows.h>

namespace runes {

// Null until WM_NCCREATE has brought CreateWindowExW's last argument.
template <class Object>
Object* window_object(HWND window, UINT message, LPARAM l) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW const*>(l)->lpCreateParams));
    return reinterpret_cast<Object*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace runes
