// Key files: a regular file is checked whole and counted before its first key is given; a pipe is
// read live, a key at a time; any length plays through the same few buffers.
#include "platform/posix/key_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_folder.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class KeyFileTest : public runes::testing::ScratchFolderTest {
protected:
    std::string file_with(std::string const& script) const {
        fs::path const path = scratch() / "keys.txt";
        std::ofstream(path, std::ios::binary) << script;
        return path.string();
    }
};

std::vector<unsigned char> all_keys(KeySource& source) {
    std::vector<unsigned char> keys;
    while (std::optional<unsigned char> const key = source.next_key())
        keys.push_back(*key);
    return keys;
}

TEST_F(KeyFileTest, ARegularFileIsCountedThenGivesItsKeys) {
    std::unique_ptr<KeyFile> const opened = open_key_file(file_with("  3\n<Enter>\r\n<F1>\n"));
    KeyFile& file = *opened;
    EXPECT_EQ(file.most_keys(), 5u);
    EXPECT_EQ(all_keys(file), (std::vector<unsigned char>{' ', ' ', '3', 13, 0}));
    EXPECT_EQ(file.next_key(), std::nullopt);
}

TEST_F(KeyFileTest, AMistakeInARegularFileIsFoundBeforeTheFirstKey) {
    std::string const name = file_with("1\n2\n  <Foo>\n");
    try {
        open_key_file(name);
        FAIL() << "the mistake on line 3 went unnoticed";
    } catch (KeyScriptError const& error) {
        EXPECT_THAT(error.what(), HasSubstr("keys.txt', line 3, column 3: unknown key name"));
    }
}

TEST_F(KeyFileTest, APipeIsReadLiveAndItsLengthIsUnknown) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string const script = "12\n<Foo>";
    ASSERT_EQ(::write(ends[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    ::close(ends[1]);
    {
        std::unique_ptr<KeyFile> const opened = open_key_file("/dev/fd/" + std::to_string(ends[0]));
        KeyFile& file = *opened;
        EXPECT_EQ(file.most_keys(), std::nullopt);
        EXPECT_EQ(file.next_key(), '1');
        EXPECT_EQ(file.next_key(), '2');
        EXPECT_THROW(file.next_key(), KeyScriptError);
    }
    ::close(ends[0]);
}

TEST_F(KeyFileTest, AMillionKeysStreamThroughInOrder) {
    std::string script;
    for (int line = 0; line < 100'000; ++line)
        script += "12<Enter>3<lt>\n<F5>abcd\r\n";  // ten keys over two lines
    std::unique_ptr<KeyFile> const opened = open_key_file(file_with(script));
    KeyFile& file = *opened;
    ASSERT_EQ(file.most_keys(), 1'000'000u);
    std::vector<unsigned char> const ten = {'1', '2', 13, '3', '<', 0, 'a', 'b', 'c', 'd'};
    std::size_t count = 0;
    std::size_t out_of_order = 0;
    for (std::optional<unsigned char> key = file.next_key(); key; key = file.next_key())
        out_of_order += *key != ten[count++ % ten.size()];
    EXPECT_EQ(count, 1'000'000u);
    EXPECT_EQ(out_of_order, 0u);
}

TEST_F(KeyFileTest, AFileThatCannotBeReadSaysWhichAndWhy) {
    struct Case {
        std::string name;
        char const* says;
    };
    for (Case const& c : {Case{(scratch() / "missing\x1b[2J").string(), "missing\\x1b[2J'"},
                          {scratch().string(), "Is a directory"}}) {
        try {
            open_key_file(c.name);
            ADD_FAILURE() << c.says << ": opened";
        } catch (KeyScriptError const& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.says));
        }
    }
}

}  // namespace
}  // namespace runes
