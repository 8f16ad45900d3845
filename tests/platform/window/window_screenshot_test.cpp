#include "platform/window/window_screenshot.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace runes {
namespace {

namespace fs = std::filesystem;

class PicturesFolders : public ::testing::Test {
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

TEST_F(PicturesFolders, TheEnvironmentThenUserDirsThenHome) {
    std::string const home = m_home.string();
    std::string const bilder = (m_home / "Bilder").string();
    auto folder = [](PicturesEnvironment const& environment) {
        return pictures_folder(environment).path;
    };
    EXPECT_EQ(folder({bilder.c_str(), nullptr, home.c_str()}), m_home / "Bilder");
    EXPECT_EQ(folder({nullptr, nullptr, home.c_str()}), m_home);
    user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"");
    EXPECT_EQ(folder({nullptr, nullptr, home.c_str()}), m_home / "Bilder");
    EXPECT_EQ(folder({"", nullptr, home.c_str()}), m_home / "Bilder");
    user_dirs("XDG_PICTURES_DIR=\"" + bilder + "\"");
    EXPECT_EQ(folder({nullptr, nullptr, home.c_str()}), m_home / "Bilder");
    // A folder named in user-dirs but missing: the home folder, as the name is only a default.
    user_dirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"");
    EXPECT_EQ(pictures_folder({nullptr, nullptr, home.c_str()}), (PicturesFolder{m_home, ""}));
}

TEST_F(PicturesFolders, AFolderPassedOverOrTheCurrentOneSaysWhy) {
    std::string const home = m_home.string();
    std::string const file = (m_home / "file").string();
    std::ofstream(file) << "not a folder";
    EXPECT_EQ(pictures_folder({"Bilder", nullptr, home.c_str()}),
              (PicturesFolder{m_home, "XDG_PICTURES_DIR 'Bilder' is not a folder"}));
    EXPECT_EQ(pictures_folder({file.c_str(), nullptr, home.c_str()}).why_here,
              "XDG_PICTURES_DIR '" + file + "' is not a folder");
    EXPECT_EQ(pictures_folder({nullptr, nullptr, nullptr}),
              (PicturesFolder{fs::current_path(), "HOME is not set: the current folder"}));
    EXPECT_EQ(pictures_folder({"/nowhere", nullptr, file.c_str()}).why_here,
              "XDG_PICTURES_DIR '/nowhere' is not a folder; HOME '" + file +
                  "' is not a folder: the current folder");
}

TEST(SavedPictureTitle, SaysWhereOrWhyNotAndWhyThere) {
    EXPECT_EQ(saved_picture_title("T", {"/home/a/runes-1.png", "", ""}),
              "T - picture saved as /home/a/runes-1.png");
    EXPECT_EQ(
        saved_picture_title("T", {"/w/runes-1.png", "", "HOME is not set: the current folder"}),
        "T - picture saved as /w/runes-1.png (HOME is not set: the current folder)");
    EXPECT_EQ(saved_picture_title("T", {"/ro/runes-1.png", "Read-only file system", ""}),
              "T - cannot save a picture in /ro: Read-only file system");
}

TEST_F(PicturesFolders, NamesByDateAndTimeAndNeverOverwrites) {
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
