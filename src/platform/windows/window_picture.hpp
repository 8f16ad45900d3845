// Where PrintScreen in the window saves the screen: the user's Pictures folder, as the system
// knows it (SHGetKnownFolderPath), under a name made of the date and time. Used by the window.
#pragma once

#include <string>

namespace runes {

class PngEncoder;
class Screen;

struct SavedPicture {
    std::string folder;   // where it went or was meant to go; empty when unknown
    std::string path;     // the picture, when it was saved
    std::string failure;  // why not, else empty
};

// The screen as displayed, 640 x 350, as runes-2026-12-24-183005.png (or -2, -3, ... while the
// name is taken) in the Pictures folder.
SavedPicture save_screen_picture(Screen const& screen, PngEncoder& encoder);

}  // namespace runes
