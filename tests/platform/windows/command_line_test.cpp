// Names straight from the wide command line, as no shell under Wine can pass them: a lone
// surrogate in a snapshot folder or journal name is refused in one line with status 1 before
// anything is made, rather than becoming a name with U+FFFD in its place.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "programs.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, ANameWithALoneSurrogateIsRefusedBeforeAnythingIsMade) {
    ASSERT_EQ(programs().size(), 2u) << "RUNES_PROGRAMS names runes.exe and runes.com";
    fs::path const folder =
        fs::temp_directory_path() / ("runes-surrogate-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::wstring const lone = {L'x', wchar_t(0xDFFF), L'y'};
    std::wstring const in = L"\"" + folder.native() + L"\\";
    for (std::wstring const& names :
         {L"--snapshots " + in + lone + L"\" --journal " + in + L"j.json\"",
          L"--journal " + in + lone + L".json\" --snapshots " + in + L"shots\""}) {
        Ended const ended = run_program(programs()[1], L"--headless --keys \" \" " + names);
        EXPECT_EQ(ended.status, 1u);
        EXPECT_EQ(ended.error_output.find("runes: cannot "), 0u) << ended.error_output;
        EXPECT_NE(ended.error_output.find("lone UTF-16 surrogate"), std::string::npos)
            << ended.error_output;
        EXPECT_EQ(ended.error_output.find('\n'), ended.error_output.size() - 1)
            << "not one line: " << ended.error_output;
        EXPECT_TRUE(fs::is_empty(folder)) << "something was made";
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace runes
