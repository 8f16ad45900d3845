// The snapshot folder on POSIX: held by one live run at a time, cleared without tripping over
// entries that vanish, reached through a shared sticky folder only by a link it may trust, and
// left clean by a run that a signal ends.
#include "platform/posix/snapshot_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "display/platform.hpp"
#include "display/screen.hpp"
#include "platform/posix/snapshot_signals.hpp"
#include "support/scratch_folder.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;
using SnapshotFolderTest = runes::testing::ScratchFolderTest;

std::string slurp(fs::path const& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The message of the PlatformExit that opening the folder throws, or "" when it opens.
std::string refusal(fs::path const& path) {
    try {
        open_snapshot_folder(path);
    } catch (PlatformExit const& exit) {
        EXPECT_EQ(exit.exit_status(), 1);
        return exit.what();
    }
    return "";
}

TEST_F(SnapshotFolderTest, ASecondRunIntoAFolderInUseIsRefusedAndTheFirstWritesOn) {
    fs::path const shots = scratch() / "shots";
    {
        std::unique_ptr<SnapshotFolder> const first = open_snapshot_folder(shots);
        ASSERT_EQ(first->write_screen("0001.png", Screen{}), "");
        EXPECT_EQ(refusal(shots), "the snapshot folder '" + shots.string() +
                                      "' is in use by another run (process " +
                                      std::to_string(::getpid()) +
                                      "); give each run a folder of its own");
        EXPECT_TRUE(fs::is_regular_file(shots / "0001.png")) << "the refused run removed it";
        EXPECT_EQ(first->write_screen("0002.png", Screen{}), "");
    }
    EXPECT_FALSE(fs::exists(shots / k_snapshot_lock_name)) << "the lock outlived its run";
    // A lock file that a killed run left holds nothing.
    std::ofstream(shots / k_snapshot_lock_name) << "4242\n";
    EXPECT_EQ(refusal(shots), "");
    EXPECT_FALSE(fs::exists(shots / "0001.png"));
}

// Another program removes the pictures while the run clears them: each can go either way.
TEST_F(SnapshotFolderTest, EntriesThatVanishWhileTheFolderIsClearedAreNoFault) {
    fs::path const shots = scratch() / "shots";
    fs::create_directories(shots);
    constexpr int k_pictures = 20'000;
    for (int n = 1; n <= k_pictures; ++n)
        std::ofstream(shots / snapshot_name(static_cast<std::size_t>(n), 5));
    std::atomic<bool> go{false};
    std::thread other([&] {
        while (!go) {
        }
        for (int n = k_pictures; n >= 1; --n)
            ::unlink((shots / snapshot_name(static_cast<std::size_t>(n), 5)).c_str());
    });
    go = true;
    std::string const message = refusal(shots);
    other.join();
    EXPECT_EQ(message, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(shots), {}), 0);
}

// A folder open to all with the sticky bit, as /tmp, owned by `owner`, holding the link
// "shots" of `link_owner` to a folder of pictures.
struct SharedFolderCase {
    mode_t mode;
    uid_t owner;
    uid_t link_owner;
    bool followed;
};

TEST_F(SnapshotFolderTest, ALinkInASharedStickyFolderIsFollowedOnlyWhenOursOrItsOwners) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link that another user owns";
    uid_t const us = ::geteuid();
    constexpr uid_t k_other = 4242;
    constexpr uid_t k_stranger = 4343;
    for (SharedFolderCase const c : {SharedFolderCase{01777, k_other, k_stranger, false},
                                     {01777, k_other, us, true},
                                     {01777, k_other, k_other, true},
                                     {01777, us, k_stranger, false},
                                     {0777, k_other, k_stranger, true},
                                     {01775, k_other, k_stranger, true}}) {
        std::ostringstream mode;
        mode << std::oct << c.mode;
        std::string const what = "mode " + mode.str() + ", link of " +
                                 std::to_string(c.link_owner) + " in a folder of " +
                                 std::to_string(c.owner);
        fs::remove_all(scratch());
        fs::path const shared = scratch() / "shared";
        fs::path const victim = scratch() / "victim";
        fs::create_directories(shared);
        fs::create_directories(victim);
        std::ofstream(victim / "0001.png") << "the victim's own picture";
        ASSERT_EQ(::chmod(shared.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.owner, c.owner), 0);
        fs::create_directory_symlink(victim, shared / "shots");
        ASSERT_EQ(::lchown((shared / "shots").c_str(), c.link_owner, c.link_owner), 0);
        std::string const message = refusal(shared / "shots");
        if (c.followed) {
            EXPECT_EQ(message, "") << what;
            EXPECT_FALSE(fs::exists(victim / "0001.png")) << what;
        } else {
            EXPECT_EQ(message, "the snapshot folder '" + (shared / "shots").string() +
                                   "' is a link that another user put in the shared folder '" +
                                   shared.string() + "'; it is not followed")
                << what;
            EXPECT_EQ(slurp(victim / "0001.png"), "the victim's own picture") << what;
        }
    }
}

// The status of a child that runs `body`, then ends with status 0.
template <typename Body>
int status_of_child(Body const& body) {
    pid_t const child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child ? status : -1;
}

// A run ended by a signal, as by SIGXFSZ in the middle of a picture or SIGTERM: it ends as the
// signal would, and neither its unfinished picture nor its lock stays.
TEST_F(SnapshotFolderTest, ASignalThatEndsTheRunTakesTheUnfinishedPictureAndTheLock) {
    fs::path const shots = scratch() / "shots";
    fs::create_directories(shots);
    for (int const signal : {SIGTERM, SIGXFSZ, SIGINT, SIGHUP, SIGUSR1}) {
        int const locked = status_of_child([&] {
            std::unique_ptr<SnapshotFolder> const folder = open_snapshot_folder(shots);
            if (!fs::exists(shots / k_snapshot_lock_name)) ::_exit(1);
            ::raise(signal);
        });
        EXPECT_TRUE(WIFSIGNALED(locked) && WTERMSIG(locked) == signal) << signal;
        EXPECT_FALSE(fs::exists(shots / k_snapshot_lock_name)) << signal;
        int const writing = status_of_child([&] {
            int const folder = ::open(shots.c_str(), O_RDONLY | O_DIRECTORY);
            SnapshotSignals const signals(folder, false);
            std::string const temporary =
                temporary_name("0001.png", static_cast<std::uint64_t>(::getpid()));
            SnapshotSignals::Writing const announced(signals, temporary);
            std::ofstream(shots / temporary) << "half a picture";
            ::raise(signal);
        });
        EXPECT_TRUE(WIFSIGNALED(writing) && WTERMSIG(writing) == signal) << signal;
        EXPECT_EQ(std::distance(fs::directory_iterator(shots), {}), 0) << signal;
    }
}

}  // namespace
}  // namespace runes
