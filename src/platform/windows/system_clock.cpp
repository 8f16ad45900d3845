// One GetLocalTime gives both date and time, so they cannot straddle midnight.
#include "platform/windows/system_clock.hpp"

#include <windows.h>

namespace runes {

LocalDateTime read_windows_clock() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return {{local.wYear, local.wMonth, local.wDay},
            {local.wHour, local.wMinute, local.wSecond < 60 ? local.wSecond : 59,
             local.wMilliseconds / 10}};
}

}  // namespace runes
