// The display name read as Xlib reads it (the host is what comes before the last colon), then
// one connection made and closed at once: a server that takes it sees a client that leaves.
#include "platform/window/x_display.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "text/printable.hpp"

namespace runes {
namespace {

constexpr int k_x_tcp_port = 6000;
// Spent on each address in turn, so a host with three silent addresses can take 6 seconds.
constexpr int k_tcp_patience_ms = 2000;

// Empty text is refused too, so a display name ending in its colon has no number.
bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The socket's errno, 0 when it connected; the abstract name first on Linux.
int connect_local(std::string const& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The 1 is for the zero byte, which comes before an abstract name and after a plain one.
    if (path.size() + 1 >= sizeof address.sun_path) return ENAMETOOLONG;
    auto attempt = [&](bool abstract) {
        int const fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return errno;
        // Both attempts share this address. Clearing it removes what the abstract name left one
        // byte further on, so that a zero follows the plain path.
        std::memset(address.sun_path, 0, sizeof address.sun_path);
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        // The length must stop at the name's end: in an abstract name each byte counts, trailing
        // zeros included, so passing the whole structure's size would ask for a different socket.
        auto const length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                                   path.size() + (abstract ? 1 : 0));
        // errno is taken before close, which may change it.
        int const error = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 ? 0 : errno;
        close(fd);
        return error;
    };
#ifdef __linux__
    // Why the abstract name failed is dropped; the caller hears the plain path's errno, which fits
    // the socket file its message names.
    if (attempt(true) == 0) return 0;
#endif
    return attempt(false);
}

// One address's errno, 0 when it connected, ETIMEDOUT when it did not answer in time.
int connect_tcp(addrinfo const& address) {
    // Non-blocking, so that connect returns at once with EINPROGRESS and poll sets the limit on
    // the wait, not the system's much longer one.
    int const fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                          address.ai_protocol);
    if (fd < 0) return errno;
    int error = connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        // Stands if poll runs out of time; otherwise SO_ERROR replaces it with the connection's
        // real result, 0 for success. Being writable alone does not mean connected.
        error = ETIMEDOUT;
        if (poll(&waiting, 1, k_tcp_patience_ms) == 1) {
            socklen_t size = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        }
    }
    close(fd);
    return error;
}

std::string local_problem(std::string const& path) {
    int const error = connect_local(path);
    switch (error) {
        case 0:
            return "";
        case ENOENT:
            return "no X server answers there (there is no socket " + printable(path) + ")";
        case ECONNREFUSED:
            return "its socket " + printable(path) +
                   " refused the connection: the X server that made it is gone";
        default:
            return "cannot connect to its socket " + printable(path) + " (" +
                   std::strerror(error) + ")";
    }
}

std::string tcp_problem(std::string const& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string const service = std::to_string(port);
    // getaddrinfo returns codes of its own, not errno values, hence gai_strerror here and strerror
    // below.
    if (int const failure = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        failure != 0) {
        if (failure == EAI_NONAME) return "there is no host " + quote(host);
        return "cannot look up the host " + quote(host) + " (" + gai_strerror(failure) + ")";
    }
    int error = 0;
    // One address that connects is enough. When none does, the last one's error is what gets
    // reported.
    for (addrinfo const* address = found; address != nullptr; address = address->ai_next)
        if ((error = connect_tcp(*address)) == 0) break;
    freeaddrinfo(found);
    std::string const where = quote(host) + " port " + service;
    switch (error) {
        case 0:
            return "";
        case ECONNREFUSED:
            return where + " refused the connection: no X server listens there";
        case ETIMEDOUT:
            return where + " did not answer within " + std::to_string(k_tcp_patience_ms / 1000) +
                   " seconds";
        default:
            return "cannot connect to " + where + " (" + std::strerror(error) + ")";
    }
}

}  // namespace

// For example, tcp/box:1.0 gives protocol tcp, host box and number 1 once the screen is cut off,
// so port 6001. Anything that does not parse comes back as the default, not_a_name.
XDisplayAddress x_display_address(std::string_view display, std::string_view socket_folder) {
    std::optional<std::string_view> protocol;
    // Only a slash before the last colon ends a protocol.
    if (std::size_t const slash = display.find('/');
        slash != std::string_view::npos && slash < display.rfind(':')) {
        protocol = display.substr(0, slash);
        display.remove_prefix(slash + 1);
    }
    std::size_t const colon = display.rfind(':');
    if (colon == std::string_view::npos) return {};
    std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    // The screen has to be a number but is then dropped, as all screens of a display share one
    // socket.
    if (std::size_t const dot = number.find('.'); dot != std::string_view::npos) {
        if (!all_digits(number.substr(dot + 1))) return {};
        number = number.substr(0, dot);
    }
    int value = 0;
    // A host still ending in a colon comes from a double one, as in box::0, and is refused.
    // from_chars fails here only on a number too large for an int.
    if (!all_digits(number) || host.ends_with(':') ||
        std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc{})
        return {};
    // A protocol, when given, decides alone: unix/box:0 is local whatever its host, while :0 and
    // unix:0 are local by their host.
    bool const local = protocol ? *protocol == "unix" : host.empty() || host == "unix";
    // Returned before the port limit below, which does not concern a socket file. The number goes
    // in as written, so :0 gives X0.
    if (local)
        return {XDisplayAddress::Kind::local,
                std::string(socket_folder) + "/X" + std::string(number), "", 0};
    // The highest display number that still has a port is 59535.
    if ((protocol && *protocol != "tcp" && *protocol != "inet" && *protocol != "inet6") ||
        value > 65535 - k_x_tcp_port)
        return {};
    // An IPv6 host is bracketed in the display name, but getaddrinfo wants it bare: [::1]:0 looks
    // up ::1.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return {XDisplayAddress::Kind::tcp, "", std::string(host), k_x_tcp_port + value};
}

std::string x_display_unreachable(XDisplayAddress const& address) {
    switch (address.kind) {
        case XDisplayAddress::Kind::local:
            return local_problem(address.socket);
        case XDisplayAddress::Kind::tcp:
            return tcp_problem(address.host, address.port);
        case XDisplayAddress::Kind::not_a_name:
            break;
    }
    return "that is no X display name (one is [HOST]:NUMBER, as ':0')";
}

}  // namespace runes
