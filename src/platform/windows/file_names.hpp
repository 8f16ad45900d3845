// The names that Windows would not keep as given: a device name (CON, NUL, COM1, ...), where a
// journal or a snapshot folder would write into the console or nowhere; a part that ends in a
// blank or a dot, which Windows drops ("shots " would become "shots"); and a lone UTF-16
// surrogate, which the UTF-8 the program passes names in cannot carry. Used by the system
// services, the journal file and the snapshot folder; pure functions, so they are tested alone.
#pragma once

#include <string>
#include <string_view>

#include "display/system_services.hpp"

namespace runes {

// True when the path's last part names a device in any folder, in any case, with or without an
// extension ("nul.txt", "COM1 ", "c:\\games\\con"), or the path is in the device namespace
// ("\\\\.\\COM1").
bool names_a_device(std::wstring_view path);

// Why a file or folder of this name would not be made under it, in a few words ("it is a device
// name, not a file"); empty when it would.
std::string unfit_name(std::string_view name, NameUse use);

}  // namespace runes
