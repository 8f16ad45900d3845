// The command line as UTF-8, from the wide one Windows keeps, converted once at the start; and
// what a program of the GUI subsystem shows when it has no console to write to. Used by the entry file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace runes {

// The arguments after the program's name.
std::vector<std::string> utf8_arguments();

// Whether the program can speak on standard error (runes.exe from the desktop cannot).
bool has_standard_error();

// A message box titled "Rune Orvex": the help, or an error line, for a program without a console.
enum class MessageKind { information, error };
void show_message_box(std::string_view text, MessageKind kind);

}  // namespace runes
