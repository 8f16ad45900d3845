/*
 * Checks how an X display name is turned into a socket path or a host and port, and what is
 * reported when nothing answers there. Parsing is tested on strings alone; the connection tests
 * open real sockets in a scratch folder and on the loopback address. Both take a socket from bound
 * to listening, because the expected answer changes at that step.
 */
#include "platform/window/x_display.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/scratch_folder.hpp"

namespace runes {
namespace {

using Kind = XDisplayAddress::Kind;

TEST(XDisplayAddress, ReadAsXlibReadsDisplayNames) {
    struct Case {
        char const* display;
        XDisplayAddress address;
    };
    // A TCP port is 6000 plus the display number, so localhost:10.0 gives 6010 and the screen
    // after the point is dropped. host:60000 would need port 66000, above 65535, and gives the
    // empty address, while :65000 is fine as a file name.
    for (Case const& c : {
             Case{":0", {Kind::local, "/sockets/X0", "", 0}},
             Case{":12.1", {Kind::local, "/sockets/X12", "", 0}},
             Case{"unix:3", {Kind::local, "/sockets/X3", "", 0}},
             Case{"unix/anyhost:4", {Kind::local, "/sockets/X4", "", 0}},
             Case{":65000", {Kind::local, "/sockets/X65000", "", 0}},
             Case{"localhost:10.0", {Kind::tcp, "", "localhost", 6010}},
             Case{"tcp/example.org:2", {Kind::tcp, "", "example.org", 6002}},
             Case{"[::1]:1", {Kind::tcp, "", "::1", 6001}},
             Case{"bogus", {}},
             Case{":", {}},
             Case{":x", {}},
             Case{":0.x", {}},
             Case{"host::0", {}},  // DECnet
             Case{"host:60000", {}},
         })
        EXPECT_EQ(x_display_address(c.display, "/sockets"), c.address) << c.display;
    EXPECT_EQ(x_display_unreachable(x_display_address("bogus")),
              "that is no X display name (one is [HOST]:NUMBER, as ':0')");
}

// A socket of display 7 in the test's folder: none, one that no server listens on any more, one
// that a server listens on.
class XDisplaySocket : public runes::testing::ScratchFolderTest {
protected:
    // Display 7 resolves to X7 inside the scratch folder, which keeps the test away from the
    // desktop's own X sockets.
    XDisplayAddress address() const { return x_display_address(":7", scratch().string()); }
    // Binding creates the socket file but accepts no connections until listen is called. The
    // caller owns the descriptor and has to close it.
    int bound_socket() {
        int const fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un name{};
        name.sun_family = AF_UNIX;
        std::string const path = address().socket;
        std::memcpy(name.sun_path, path.c_str(), path.size() + 1);
        // ASSERT_EQ cannot be used here, because it returns without a value.
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&name), sizeof name), 0);
        return fd;
    }
};

TEST_F(XDisplaySocket, SaysWhetherAServerAnswersAtTheSocket) {
    std::string const path = address().socket;
    EXPECT_EQ(x_display_unreachable(address()),
              "no X server answers there (there is no socket " + path + ")");
    int const stale = bound_socket();  // bound, never listening: as a server that died left it
    EXPECT_EQ(x_display_unreachable(address()),
              "its socket " + path + " refused the connection: the X server that made it is gone");
    close(stale);
    // Closing leaves the file behind, and a second bind to an existing path would fail.
    unlink(path.c_str());
    int const server = bound_socket();
    // No accept is needed: the kernel completes the connection from the backlog.
    ASSERT_EQ(listen(server, 1), 0);
    EXPECT_EQ(x_display_unreachable(address()), "");
    close(server);
}

// A port on 127.0.0.1 of the X range that nothing listens on, then one that a server listens on.
TEST(XDisplayTcp, SaysWhetherAServerListensOnTheHostsPort) {
    int const server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in name{};
    name.sin_family = AF_INET;
    name.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one, which getsockname then reads back.
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&name), sizeof name), 0);
    socklen_t size = sizeof name;
    getsockname(server, reinterpret_cast<sockaddr*>(&name), &size);
    int const port = ntohs(name.sin_port);
    ASSERT_GE(port, 6000) << "the system gave a port below the X range";
    // Undoes the parser's sum: port 40000 becomes display 34000, which is read as 40000 again.
    XDisplayAddress const address = x_display_address("127.0.0.1:" + std::to_string(port - 6000));
    EXPECT_EQ(x_display_unreachable(address),
              "'127.0.0.1' port " + std::to_string(port) +
                  " refused the connection: no X server listens there");
    ASSERT_EQ(listen(server, 1), 0);
    EXPECT_EQ(x_display_unreachable(address), "");
    close(server);
}

}  // namespace
}  // namespace runes
