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

// XDG_PICTURES_DIR from the environment, else from user-dirs.dirs, when it is an existing
// folder; else the home folder; else the current one.
std::filesystem::path pictures_folder(PicturesEnvironment const& environment);

// runes-2026-12-24-183005.png, or with -2, -3, ... while that name is taken.
std::filesystem::path free_picture_path(std::filesystem::path const& folder, std::tm const& when);

struct SavedPicture {
    std::filesystem::path path;  // where it went, when it did
    std::string failure;         // why not, else empty
};

// The screen as displayed, 640 x 350, into the pictures folder, named by the local time.
SavedPicture save_screen_picture(Screen const& screen);

}  // namespace runes
