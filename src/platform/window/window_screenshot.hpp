// Where PrintScreen in the window saves the screen: the user's pictures folder (else the home
// folder), a name made of the date and time. Used by the window platform; no SDL, so it is tested.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace runes {

class Screen;

// What the folder is found from; each null when unset.
struct PicturesEnvironment {
    char const* pictures_dir;  // XDG_PICTURES_DIR
    char const* config_home;   // XDG_CONFIG_HOME, where user-dirs.dirs may name the folder
    char const* home;          // HOME
};

PicturesEnvironment pictures_environment();

struct PicturesFolder {
    std::filesystem::path path;
    std::string why_here;  // why not the folder the user would expect, else empty
    friend bool operator==(PicturesFolder const&, PicturesFolder const&) = default;
};

// XDG_PICTURES_DIR from the environment, else from user-dirs.dirs, when it is an existing
// folder; else the home folder; else the current one. A folder the environment names that is
// none, and the current folder, come with the reason they were passed over or taken.
PicturesFolder pictures_folder(PicturesEnvironment const& environment);

// runes-2026-12-24-183005.png, or with -2, -3, ... while that name is taken.
std::filesystem::path free_picture_path(std::filesystem::path const& folder, std::tm const& when);

struct SavedPicture {
    std::filesystem::path path;  // where it went, when it did
    std::string failure;         // why not, else empty
    std::string why_here;        // as the folder's
};

// The screen as displayed, 640 x 350, into the pictures folder, named by the local time.
SavedPicture save_screen_picture(Screen const& screen);

// What the window's title says of it for a few seconds, after the window's own title.
std::string saved_picture_title(std::string const& title, SavedPicture const& saved);

}  // namespace runes
