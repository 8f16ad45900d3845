#include "platform/window/window_screenshot.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace runes {
namespace {

namespace fs = std::filesystem;

class PicturesFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = fs::temp_directory_path() / ("runes-pictures-" + std::to_string(getpid()));
        fs::remove_all(m_home);
        fs::create_directories(m_home / ".config");
        fs::create_directories(m_home / "Bilder");
    }
    void TearDown() override { fs::remove_all(m_home); }
    void user_dirs(std::string const& line) {
        std::ofstream(m_home / ".config" / "user-dirs.dirs")
            << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            << line << "\n";
    }
    fs::path m_home;
};

TEST_F(PicturesFolder, TheEnvironmentThenUserDirsThenHome) {
    std::string const home = m_home.string();
    std::string const bilder = (m_home / "Bilder").string();
    EXPECT_EQ(pictures_folder({bilder.c_str(), nullptr, home.c_str()}), m_home / "Bilder");
    EXPECT_EQ(pictures_folder({nullptr, nullptr, home.c_str()}), m_home);
    user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"");
    EXPECT_EQ(pictures_folder({nullptr, nullptr, home.c_str()}), m_home / "Bilder");
    EXPECT_EQ(pictures_folder({"", nullptr, home.c_str()}), m_home / "Bilder");
    user_dirs("XDG_PICTURES_DIR=\"" + bilder + "\"");
    EXPECT_EQ(pictures_folder({nullptr, nullptr, home.c_str()}), m_home / "Bilder");
    // A folder named but missing, or relative: the home folder.
    user_dirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"");
    EXPECT_EQ(pictures_folder({nullptr, nullptr, home.c_str()}), m_home);
    EXPECT_EQ(pictures_folder({"Bilder", nullptr, home.c_str()}), m_home);
}

TEST_F(PicturesFolder, NamesByDateAndTimeAndNeverOverwrites) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 24;
    when.tm_hour = 18;
    when.tm_min = 30;
    when.tm_sec = 5;
    fs::path const first = free_picture_path(m_home, when);
    EXPECT_EQ(first, m_home / "runes-2026-12-24-183005.png");
    std::ofstream(first) << "taken";
    EXPECT_EQ(free_picture_path(m_home, when), m_home / "runes-2026-12-24-183005-2.png");
}

}  // namespace
}  // namespace runes
