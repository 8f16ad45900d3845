// The names that Windows gives to devices rather than files (CON, NUL, COM1, ...): a journal or
// a snapshot folder of such a name would write into the console or nowhere. Used by the journal
// file and the snapshot folder; a pure function, so it is tested on its own.
#pragma once

#include <filesystem>

namespace runes {

// True when the path's last part names a device in any folder, in any case, with or without an
// extension ("nul.txt", "COM1 ", "c:\\games\\con"), or the path is in the device namespace
// ("\\\\.\\COM1").
bool names_a_device(std::filesystem::path const& path);

}  // namespace runes
