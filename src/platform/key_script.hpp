// The key script of a headless run: printable characters are themselves, names in angle
// brackets such as <Enter>, <F1> or <Ctrl-C> are one key press each. Used by shell/main; the
// usage text lists the names from the same table.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace runes {

class KeyScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The key codes in order; throws KeyScriptError quoting the offending token.
std::vector<unsigned char> parse_key_script(std::string_view script);

// Every name a script knows, in the table's order, as the help and the docs write them: one
// name ("<Enter>") or a run of names ("<F1>..<F12>").
std::vector<std::string> key_name_list();

}  // namespace runes
