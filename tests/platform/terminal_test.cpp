#include "platform/terminal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "display/screen.hpp"

namespace runes {
namespace {

// A pseudo-terminal: the platform gets the slave side, the test types and reads on the master.
class PseudoTerminal {
public:
    PseudoTerminal() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) std::abort();
        m_slave = open(ptsname(m_master), O_RDWR | O_NOCTTY);
        if (m_slave < 0) std::abort();
        resize(25, 80);
    }
    ~PseudoTerminal() {
        close(m_slave);
        close_master();
    }

    int slave() const { return m_slave; }
    void type(std::string const& bytes) {
        ASSERT_EQ(write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Everything the platform has written since the last call.
    std::string output() {
        std::string bytes;
        pollfd fd{m_master, POLLIN, 0};
        char buffer[4096];
        while (poll(&fd, 1, 20) > 0 && (fd.revents & POLLIN)) {
            ssize_t const count = read(m_master, buffer, sizeof buffer);
            if (count <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }
    // The window changes size; no process group hears of it, so the test raises SIGWINCH itself.
    void resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(m_master, TIOCSWINSZ, &size);
    }
    void close_master() {
        if (m_master >= 0) close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
};

bool same_modes(termios const& a, termios const& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

Screen menu_like_screen() {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    screen.locate(4, 23);
    screen.print_text("RUNES - A FUN & INTERESTING GAME");
    return screen;
}

bool contains(std::string const& text, std::string const& part) {
    return text.find(part) != std::string::npos;
}

class TerminalPlatformTest : public ::testing::Test {
protected:
    PseudoTerminal pty;
};

TEST_F(TerminalPlatformTest, TakesTheTerminalAndGivesItBackAsItWas) {
    termios before{};
    tcgetattr(pty.slave(), &before);
    {
        TerminalPlatform platform(pty.slave(), pty.slave(), {}, Clock());
        platform.enter_graphics();
        termios raw{};
        tcgetattr(pty.slave(), &raw);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
        std::string const taken = pty.output();
        EXPECT_TRUE(contains(taken, "\x1b[?1049h")) << "alternate screen";
        EXPECT_TRUE(contains(taken, "\x1b[?25l")) << "cursor hidden";
        EXPECT_TRUE(contains(taken, "\x1b[?7l")) << "autowrap off";
    }
    termios after{};
    tcgetattr(pty.slave(), &after);
    EXPECT_TRUE(same_modes(before, after));
    EXPECT_EQ(pty.output(), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l");
}

TEST_F(TerminalPlatformTest, KeysTypedBeforeTheStartAreKeptInOrder) {
    pty.type("ab\x1b[A");
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, Clock());
    platform.enter_graphics();
    pty.type("\x03\x1b");
    for (int const code : {int{'a'}, int{'b'}, 0, 3, 27})
        EXPECT_EQ(platform.next_key(), code);
}

TEST_F(TerminalPlatformTest, PresentWritesOnlyTheCellsThatChanged) {
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, Clock());
    platform.enter_graphics();
    pty.output();
    Screen screen = menu_like_screen();
    platform.present(screen);
    std::string const first = pty.output();
    EXPECT_TRUE(contains(first, "RUNES - A FUN & INTERESTING GAME"));
    platform.present(screen);
    EXPECT_EQ(pty.output(), "");
    screen.locate(4, 23);
    screen.print_text("T");
    platform.present(screen);
    EXPECT_EQ(pty.output(), "\x1b[4;23HT");
}

TEST_F(TerminalPlatformTest, TooSmallATerminalHoldsTheKeysUntilThePictureReturns) {
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, Clock());
    platform.enter_graphics();
    pty.resize(20, 60);
    std::raise(SIGWINCH);
    platform.present(menu_like_screen());
    std::string const small = pty.output();
    EXPECT_TRUE(contains(small, "needs a terminal of 80 x 25; this one is 60 x 20")) << small;
    pty.type("k");
    pty.resize(30, 100);
    std::raise(SIGWINCH);
    EXPECT_EQ(platform.next_key(), 'k');
    std::string const back = pty.output();
    EXPECT_TRUE(contains(back, "\x1b[2J"));
    EXPECT_TRUE(contains(back, "\x1b[6;11H" + std::string(22, ' ') + "\x1b[35mRUNES"))
        << "centred in the larger terminal";
}

TEST_F(TerminalPlatformTest, ContinuingRedrawsTheWholePicture) {
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, Clock());
    platform.enter_graphics();
    platform.present(menu_like_screen());
    pty.output();
    std::raise(SIGCONT);
    pty.type("x");
    EXPECT_EQ(platform.next_key(), 'x');
    std::string const redrawn = pty.output();
    EXPECT_TRUE(contains(redrawn, "\x1b[?1049h"));
    EXPECT_TRUE(contains(redrawn, "RUNES - A FUN & INTERESTING GAME"));
}

TEST_F(TerminalPlatformTest, AClosedTerminalEndsTheGame) {
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, Clock());
    platform.enter_graphics();
    pty.close_master();
    try {
        platform.next_key();
        ADD_FAILURE() << "next_key returned";
    } catch (PlatformExit const& exit) {
        EXPECT_EQ(exit.exit_status(), exit_code(ExitStatus::platform_failed));
        EXPECT_STRNE(exit.what(), "");
    }
}

}  // namespace
}  // namespace runes
