// Snapshots are numbered 0001.png, 0002.png, ... one per key wait, with more digits when the
// script is long enough to need them; what a run may remove of what it finds is decided here,
// the same for every operating system.
#include "platform/headless/snapshot_folder.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace runes {
namespace {

constexpr std::string_view k_picture_suffix = ".png";
constexpr std::string_view k_temporary_suffix = ".tmp";
// Digits enough for the most waits a run can count.
constexpr std::size_t k_most_digits = std::numeric_limits<std::size_t>::digits10 + 1;
// A process number as every system writes it: no sign, no leading zero, at most 32 bits.
constexpr std::size_t k_most_process_digits = 10;

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number that `text`, all digits, writes; nullopt when it is too large for `Number`.
template <typename Number>
std::optional<Number> number_of(std::string_view text) {
    Number number = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

std::optional<std::uint64_t> process_number(std::string_view text) {
    if (!all_digits(text) || text.size() > k_most_process_digits || text[0] == '0') return {};
    std::optional<std::uint64_t> const number = number_of<std::uint64_t>(text);
    if (!number || *number > std::numeric_limits<std::uint32_t>::max()) return {};
    return number;
}

}  // namespace

std::string snapshot_name(std::size_t number, int digits) {
    std::string name = std::to_string(number);
    if (name.size() < static_cast<std::size_t>(digits))
        name.insert(0, static_cast<std::size_t>(digits) - name.size(), '0');
    return name + std::string(k_picture_suffix);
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
    if (!file_name.ends_with(k_picture_suffix)) return false;
    std::string_view const number = file_name.substr(0, file_name.size() - k_picture_suffix.size());
    if (number.size() < 4 || number.size() > k_most_digits || !all_digits(number)) return false;
    std::optional<std::size_t> const wait = number_of<std::size_t>(number);
    return wait && *wait >= 1;
}

std::string temporary_name(std::string_view picture, std::uint64_t process) {
    return "." + std::string(picture) + "." + std::to_string(process) +
           std::string(k_temporary_suffix);
}

std::optional<TemporaryName> parse_temporary_name(std::string_view file_name) {
    if (!file_name.starts_with('.') || !file_name.ends_with(k_temporary_suffix)) return {};
    std::string_view const inner =
        file_name.substr(1, file_name.size() - 1 - k_temporary_suffix.size());
    std::size_t const dot = inner.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::optional<std::uint64_t> const process = process_number(inner.substr(dot + 1));
    if (!process) return {};
    return TemporaryName{std::string(inner.substr(0, dot)), *process};
}

EarlierEntryRule earlier_entry(std::string_view file_name) {
    if (is_snapshot_name(file_name)) return {EarlierEntry::removed};
    std::optional<TemporaryName> const temporary = parse_temporary_name(file_name);
    if (temporary && is_snapshot_name(temporary->picture))
        return {EarlierEntry::removed_when_writer_gone, temporary->process};
    return {};
}

std::string lock_text(std::uint64_t process) {
    return std::to_string(process) + "\n";
}

std::optional<std::uint64_t> lock_holder(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    return process_number(text);
}

std::string folder_not_made_message(std::string const& quoted_folder, std::string const& reason) {
    return "cannot create snapshot folder " + quoted_folder + ": " + reason;
}

std::string folder_in_use_message(std::string const& quoted_folder,
                                  std::optional<std::uint64_t> holder) {
    std::string message = "the snapshot folder " + quoted_folder + " is in use by another run";
    if (holder) message += " (process " + std::to_string(*holder) + ")";
    return message + "; give each run a folder of its own";
}

}  // namespace runes
