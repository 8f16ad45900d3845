// The pictures folder as the desktop's user-dirs convention names it, and the picture's name.
#include "platform/window/window_screenshot.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/posix/png.hpp"
#include "text/path_text.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;

bool is_folder(fs::path const& path) {
    std::error_code error;
    return path.is_absolute() && fs::is_directory(path, error);
}

// The line XDG_PICTURES_DIR="$HOME/Pictures" (or an absolute path) of user-dirs.dirs.
std::optional<fs::path> user_dirs_pictures(fs::path const& file, fs::path const& home) {
    std::ifstream in(file);
    constexpr std::string_view k_key = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(k_key) || !line.ends_with('"')) continue;
        std::string value = line.substr(k_key.size(), line.size() - k_key.size() - 1);
        if (value.starts_with("$HOME/")) return home / value.substr(6);
        if (value.starts_with("/")) return fs::path(value);
    }
    return std::nullopt;
}

bool set(char const* value) {
    return value != nullptr && *value != '\0';
}

}  // namespace

PicturesEnvironment pictures_environment() {
    return {std::getenv("XDG_PICTURES_DIR"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")};
}

PicturesFolder pictures_folder(PicturesEnvironment const& environment) {
    std::string passed_over;
    if (set(environment.pictures_dir)) {
        if (is_folder(environment.pictures_dir)) return {environment.pictures_dir, ""};
        passed_over = "XDG_PICTURES_DIR " + quote(environment.pictures_dir) + " is not a folder";
    }
    fs::path const home = set(environment.home) ? fs::path(environment.home) : fs::path();
    fs::path const config =
        set(environment.config_home) ? fs::path(environment.config_home) : home / ".config";
    if (!config.empty())
        if (std::optional<fs::path> const named =
                user_dirs_pictures(config / "user-dirs.dirs", home);
            named && is_folder(*named))
            return {*named, passed_over};
    if (is_folder(home)) return {home, passed_over};
    std::string const no_home = set(environment.home)
                                    ? "HOME " + quote(environment.home) + " is not a folder"
                                    : std::string("HOME is not set");
    std::error_code error;
    return {fs::current_path(error),
            (passed_over.empty() ? "" : passed_over + "; ") + no_home + ": the current folder"};
}

fs::path free_picture_path(fs::path const& folder, std::tm const& when) {
    LocalDateTime const moment{{when.tm_year + 1900, when.tm_mon + 1, when.tm_mday},
                               {when.tm_hour, when.tm_min, when.tm_sec, 0}};
    return folder / free_picture_name(moment, [&folder](std::string const& name) {
               std::error_code error;
               return fs::exists(folder / name, error);
           });
}

namespace {

// Whether files can be made in the folder; else why not, so that the reason is the folder's
// rather than that of the temporary file a picture is first written to.
std::string unusable_folder(fs::path const& folder) {
    if (folder.empty()) return "the current folder is gone";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return "";
}

}  // namespace

SavedPicture save_screen_picture(Screen const& screen) {
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    PicturesFolder const folder = pictures_folder(pictures_environment());
    SavedPicture saved{free_picture_path(folder.path, local), unusable_folder(folder.path),
                       folder.why_here};
    if (saved.failure.empty()) saved.failure = write_screen_png(saved.path, screen);
    return saved;
}

std::string saved_picture_title(std::string const& title, SavedPicture const& saved) {
    std::string const why_here = saved.why_here.empty() ? "" : " (" + saved.why_here + ")";
    if (saved.failure.empty())
        return title + " - picture saved as " + saved.path.string() + why_here;
    return title + " - cannot save a picture in " + saved.path.parent_path().string() + ": " +
           saved.failure + why_here;
}

}  // namespace runes
