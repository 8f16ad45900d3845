// Snapshots are numbered 0001.png, 0002.png, ... one per key wait, with more digits when the
// script is long enough to need them.
#include "platform/headless/snapshot_folder.hpp"

#include <algorithm>

namespace runes {
namespace {

constexpr std::string_view k_temporary_suffix = ".tmp";

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string snapshot_name(std::size_t number, int digits) {
    std::string name = std::to_string(number);
    if (name.size() < static_cast<std::size_t>(digits))
        name.insert(0, static_cast<std::size_t>(digits) - name.size(), '0');
    return name + ".png";
}

int number_width(std::size_t number) {
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return std::max(digits, 4);
}

int snapshot_digits(std::optional<std::size_t> most_keys) {
    // Every key is taken after a wait, and one more wait finds the script ended. A script of
    // unknown length starts at four digits; present() widens the names as the run grows.
    return number_width(most_keys ? *most_keys + 1 : 0);
}

bool is_snapshot_name(std::string_view file_name) {
    if (!file_name.ends_with(".png")) return false;
    std::string_view const number = file_name.substr(0, file_name.size() - 4);
    return number.size() >= 4 && all_digits(number);
}

std::string temporary_name(std::string_view file_name, unsigned long process_id) {
    return "." + std::string(file_name) + "." + std::to_string(process_id) +
           std::string(k_temporary_suffix);
}

std::optional<std::string> picture_of_temporary(std::string_view file_name) {
    if (file_name.size() <= 1 + k_temporary_suffix.size() || !file_name.starts_with('.') ||
        !file_name.ends_with(k_temporary_suffix))
        return {};
    std::string_view const inner =
        file_name.substr(1, file_name.size() - 1 - k_temporary_suffix.size());
    std::size_t const dot = inner.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == inner.size() ||
        !all_digits(inner.substr(dot + 1)))
        return {};
    return std::string(inner.substr(0, dot));
}

}  // namespace runes
