// Why an X display cannot be reached, found by connecting to it as Xlib does: for the window's
// one line when SDL's X11 driver cannot start (SDL itself says only that it has no video
// device). POSIX sockets, no X library; tested with sockets of its own.
#pragma once

#include <string>
#include <string_view>

namespace runes {

// Where a DISPLAY value ([PROTOCOL/][HOST]:NUMBER[.SCREEN]) points: the local socket of display
// NUMBER (tried first in the abstract namespace, as Xlib does on Linux), or a host's TCP port
// 6000 + NUMBER.
struct XDisplayAddress {
    enum class Kind { local, tcp, not_a_name };
    Kind kind = Kind::not_a_name;
    std::string socket;  // local: the socket's path
    std::string host;    // tcp
    int port = 0;        // tcp
    friend bool operator==(XDisplayAddress const&, XDisplayAddress const&) = default;
};

inline constexpr std::string_view k_x_socket_folder = "/tmp/.X11-unix";

XDisplayAddress x_display_address(std::string_view display,
                                  std::string_view socket_folder = k_x_socket_folder);

// Why nothing takes a connection at the address, as the end of a line ("no X server answers
// there (...)"); "" when a server takes it, and so refused the client itself (as for
// authorisation, which Xlib tells in its own words).
std::string x_display_unreachable(XDisplayAddress const& address);

}  // namespace runes
