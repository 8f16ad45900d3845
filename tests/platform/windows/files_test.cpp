// The Windows files: device names refused, the journal appended to and read back, key files,
// pictures written whole, the snapshot folder's rules, paths with characters beyond ASCII.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <tlhelp32.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "display/platform.hpp"
#include "display/screen.hpp"
#include "platform/headless/snapshot_folder.hpp"
#include "platform/windows/file_names.hpp"
#include "platform/windows/journal_file.hpp"
#include "platform/windows/key_file.hpp"
#include "platform/windows/picture_file.hpp"
#include "platform/windows/snapshot_folder.hpp"
#include "platform/windows/wide_text.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;

// The tests name files as the program does, in UTF-8.
fs::path path_of(std::string const& utf8) {
    return fs::path(wide_from_utf8(utf8));
}
std::string utf8_of(fs::path const& path) {
    return utf8_from_wide(path.native());
}

// A folder of its own for each test, with a name beyond ASCII and beyond 16 bits.
class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder =
            fs::temp_directory_path() / path_of("runes-test-\xc3\xa9t\xc3\xa9-\xf0\x9f\x98\x80-" +
                                                std::to_string(GetCurrentProcessId()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path const& folder() const { return m_folder; }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (fs::directory_entry const& entry : fs::directory_iterator(m_folder))
            found.insert(utf8_of(entry.path().filename()));
        return found;
    }
    std::string contents(fs::path const& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path m_folder;
};

TEST(FileNames, DeviceNamesAndNamesWindowsWouldChangeAreUnfit) {
    struct Case {
        char const* name;
        char const* unfit;  // what the reason says, or "" for a fit name
    };
    // clang-format off
    std::initializer_list<Case> const cases = {
        {"CON", "device"}, {"nul", "device"}, {"NUL.txt", "device"}, {"c:\\games\\con", "device"},
        {"c:con", "device"}, {"COM1", "device"}, {"com9 ", "device"}, {"LPT3", "device"},
        {"aux.log", "device"}, {"PRN", "device"}, {"CONOUT$", "device"}, {"conin$", "device"},
        {"nul .json", "device"}, {"COM\u00b9", "device"}, {"\\\\.\\COM1", "device"},
        {"\\\\.\\pipe\\x", "device"},
        {"shots ", "ends in a blank or a dot"}, {"shots.", "ends in a blank or a dot"},
        {"...", "ends in a blank or a dot"}, {"a. \\shots", "its folder 'a. '"},
        {"c:\\games.\\journal.json", "its folder 'games.'"},
        {"x\xed\xbf\xbfy", "lone UTF-16 surrogate"}, {"\xed\xa0\x80", "lone UTF-16 surrogate"},
        {"journal.json", ""}, {"console", ""}, {"nul-readings", ""}, {"COM10", ""}, {"LPT", ""},
        {"my con", ""}, {"c:\\con\\journal.json", ""}, {"snapshots\\", ""}, {".\\shots", ""},
        {"..\\shots", ""}, {".hidden", ""}, {"C:", ""}, {"\xc3\xa9t\xc3\xa9-\xf0\x9f\x98\x80", ""},
    };
    // clang-format on
    for (Case const& c : cases) {
        std::string const reason = unfit_name(c.name, NameUse::file);
        if (*c.unfit == '\0')
            EXPECT_EQ(reason, "") << c.name;
        else
            EXPECT_NE(reason.find(c.unfit), std::string::npos) << c.name << ": " << reason;
    }
    EXPECT_EQ(unfit_name("NUL", NameUse::folder), "it is a device name, not a folder");
}

TEST(WideText, UTF8BecomesTheWideNameAndBackEvenWithALoneSurrogate) {
    std::string const name = "\xc3\xa9t\xc3\xa9-\xe2\x82\xac-\xf0\x9f\x98\x80";  // été-€-😀
    EXPECT_EQ(wide_from_utf8(name), std::wstring(L"\u00e9t\u00e9-\u20ac-\U0001F600"));
    EXPECT_EQ(utf8_from_wide(wide_from_utf8(name)), name);
    EXPECT_EQ(wide_from_utf8("a\xff"
                             "b"),
              std::wstring(L"a\uFFFDb"));
    // A lone surrogate from the system stays one in the UTF-8, where the name rules see it.
    std::wstring const lone = {L'x', wchar_t(0xDFFF), L'y'};
    EXPECT_EQ(utf8_from_wide(lone), "x\xed\xbf\xbfy");
    EXPECT_NE(unfit_name(utf8_from_wide(lone), NameUse::folder), "");
    EXPECT_EQ(path_in(L"C:\\a", L"b"), L"C:\\a\\b");
    EXPECT_EQ(path_in(L"C:\\a\\", L"b"), L"C:\\a\\b");
    EXPECT_EQ(path_in(L"C:", L"b"), L"C:b");
}

TEST_F(WindowsFiles, TheJournalAppendsWholeLinesAndReadsThemBack) {
    fs::path const path = folder() / path_of("journal-\xc3\xa9.json");
    {
        JournalFile first(utf8_of(path));
        JournalFile second(utf8_of(path));  // two runs at once: every line lands whole at the end
        EXPECT_TRUE(first.append_line("{\"a\":1}\n"));
        EXPECT_TRUE(second.append_line("{\"b\":2}\n"));
        EXPECT_TRUE(first.append_line("{\"c\":3}\n"));
        EXPECT_EQ(first.failure(), "");
    }
    EXPECT_EQ(contents(path), "{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n");
    // Made for its user (and the system) alone, as mode 0600 is on POSIX.
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &access, nullptr, &descriptor),
              ERROR_SUCCESS);
    EXPECT_EQ(access->AceCount, 2);
    LocalFree(descriptor);
    JournalFileReader reader(utf8_of(path));
    std::vector<char> buffer(5);
    std::string read;
    for (std::size_t got; (got = reader.read(buffer)) > 0;)
        read.append(buffer.data(), got);
    EXPECT_EQ(read, contents(path));
}

TEST_F(WindowsFiles, AJournalThatCannotBeOpenedSaysWhy) {
    for (fs::path const& path : {path_of("NUL"), folder() / "con.json", folder()}) {
        try {
            JournalFile journal(utf8_of(path));
            ADD_FAILURE() << utf8_of(path) << " was opened";
        } catch (JournalFileError const& error) {
            EXPECT_NE(std::string(error.what()), "") << utf8_of(path);
        }
    }
    EXPECT_THROW(JournalFileReader(utf8_of(folder() / "missing.json")), JournalFileError);
}

TEST_F(WindowsFiles, AKeyFileIsCountedThenGivesItsKeys) {
    fs::path const path = folder() / path_of("keys-\xc3\xa9.txt");
    std::ofstream(path, std::ios::binary) << "12\r\n<Enter><F1>\n";
    std::unique_ptr<KeyFile> const keys = open_key_file(utf8_of(path));
    EXPECT_EQ(keys->most_keys(), 4u);
    std::vector<int> got;
    while (std::optional<unsigned char> const key = keys->next_key())
        got.push_back(*key);
    EXPECT_EQ(got, (std::vector<int>{'1', '2', 13, 0}));
    EXPECT_THROW(open_key_file(utf8_of(folder())), KeyScriptError) << "a folder";
    EXPECT_THROW(open_key_file(utf8_of(folder() / "missing.txt")), KeyScriptError);
}

TEST_F(WindowsFiles, AFileIsWrittenWholeOverWhatWasThereAndLeavesNoTemporary) {
    fs::path const path = folder() / "0001.png";
    std::vector<std::uint8_t> const first = {1, 2, 3};
    std::vector<std::uint8_t> const second = {4, 5};
    // A temporary of this process's name, as one that had its number before might leave.
    std::ofstream(folder() / temporary_name("0001.png", GetCurrentProcessId())) << "stale";
    EXPECT_EQ(write_file_whole(folder(), "0001.png", first), "");
    EXPECT_EQ(write_file_whole(folder(), "0001.png", second), "");
    EXPECT_EQ(contents(path), "\x04\x05");
    EXPECT_EQ(names(), (std::set<std::string>{"0001.png"}));
    EXPECT_NE(write_file_whole(folder() / "missing", "0001.png", first), "");
}

TEST_F(WindowsFiles, TheSnapshotFolderHoldsThisRunsPicturesOnly) {
    std::vector<std::string> const earlier = {"0001.png", "00012.png", ".0003.png.4242.tmp"};
    std::vector<std::string> const others = {"notes.txt", "0005.jpg", "12.png", ".0003.png.tmp"};
    for (std::string const& name : earlier)
        std::ofstream(folder() / name) << "x";
    for (std::string const& name : others)
        std::ofstream(folder() / name) << "x";
    fs::create_directory(folder() / "0009.png");  // a folder of a picture's name stays
    fs::path const snapshots = folder();
    std::unique_ptr<SnapshotFolder> const opened = open_snapshot_folder(utf8_of(snapshots));
    std::set<std::string> const kept(others.begin(), others.end());
    std::set<std::string> expected = kept;
    expected.insert("0009.png");
    expected.insert(k_snapshot_lock_name);  // held while the run lives
    EXPECT_EQ(names(), expected);
    Screen screen;
    screen.set_mode();
    EXPECT_EQ(opened->write_screen("0001.png", screen), "");
    EXPECT_EQ(opened->rename("0001.png", "00001.png"), "");
    expected.insert("00001.png");
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(opened->quoted(), "'" + utf8_of(folder()) + "'");
}

// Another process that lives while the test runs.
DWORD some_other_process() {
    HANDLE const snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID != 0 && entry.th32ProcessID != GetCurrentProcessId())
            found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

TEST_F(WindowsFiles, ALiveRunHoldsItsFolderAndLiveWritersKeepTheirPictures) {
    DWORD const other = some_other_process();
    ASSERT_NE(other, 0u);
    std::string const living = temporary_name("0002.png", other);
    std::string const ours = temporary_name("0003.png", GetCurrentProcessId());
    std::ofstream(folder() / living) << "x";
    std::ofstream(folder() / ours) << "x";  // left by an earlier process that had our number
    {
        std::unique_ptr<SnapshotFolder> const first = open_snapshot_folder(utf8_of(folder()));
        EXPECT_EQ(names(), (std::set<std::string>{living, k_snapshot_lock_name}));
        try {
            open_snapshot_folder(utf8_of(folder()));
            ADD_FAILURE() << "a second run took the folder";
        } catch (PlatformExit const& exit) {
            EXPECT_EQ(exit.exit_status(), 1);
            EXPECT_EQ(std::string(exit.what()),
                      folder_in_use_message(first->quoted(), GetCurrentProcessId()));
        }
    }
    EXPECT_EQ(names(), std::set<std::string>{living}) << "the lock goes with its run";
    EXPECT_NE(open_snapshot_folder(utf8_of(folder())), nullptr);
}

TEST_F(WindowsFiles, ASnapshotFolderIsMadeWithItsParentsButNeverOnADevice) {
    fs::path const nested = folder() / path_of("\xe2\x82\xac") / "snapshots";
    open_snapshot_folder(utf8_of(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    for (fs::path const& device : {path_of("CON"), folder() / "nul"}) {
        try {
            open_snapshot_folder(utf8_of(device));
            ADD_FAILURE() << utf8_of(device) << " was taken";
        } catch (PlatformExit const& exit) {
            EXPECT_EQ(exit.exit_status(), 1);
            EXPECT_NE(std::string(exit.what()).find("device"), std::string::npos) << exit.what();
        }
    }
}

}  // namespace
}  // namespace runes
