// WriteFile on the standard handle, in a loop for pipes that take a part at a time.
#include "platform/windows/standard_output.hpp"

#include <windows.h>

#include "display/system_services.hpp"
#include "platform/windows/wide_text.hpp"

namespace runes {

std::size_t standard_output_width() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) &&
        info.srWindow.Right > info.srWindow.Left)
        return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    return k_default_output_width;
}

std::string write_standard_output(std::string_view text) {
    HANDLE const output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return "there is no standard output";
    while (!text.empty()) {
        DWORD written = 0;
        DWORD const piece = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20));
        if (!WriteFile(output, text.data(), piece, &written, nullptr)) return last_error_message();
        if (written == 0) return "nothing could be written";
        text.remove_prefix(written);
    }
    return {};
}

bool has_standard_output() {
    HANDLE const output = GetStdHandle(STD_OUTPUT_HANDLE);
    return output != nullptr && output != INVALID_HANDLE_VALUE;
}

}  // namespace runes
