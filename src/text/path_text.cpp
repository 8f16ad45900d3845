// char8_t strings are the standard's one encoding-aware way in and out of a path: UTF-16 on
// Windows, the bytes themselves elsewhere.
#include "text/path_text.hpp"

#include <system_error>

#include "text/time_text.hpp"

namespace runes {

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_of_path(std::filesystem::path const& path) {
    std::u8string const text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path free_picture_path(std::filesystem::path const& folder,
                                        LocalDateTime const& when) {
    std::filesystem::path path = folder / picture_name_at(when, 1);
    std::error_code error;
    for (int n = 2; std::filesystem::exists(path, error) && n < 1000; ++n)
        path = folder / picture_name_at(when, n);
    return path;
}

}  // namespace runes
