// The folder is named after the process and the running test, so tests that run at once in
// other processes never share one.
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace runes::testing {

TempDir::TempDir() {
    ::testing::TestInfo const* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string const name = test ? std::string(test->test_suite_name()) + "." + test->name() : "";
    m_path = std::filesystem::temp_directory_path() /
             ("runes-test-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace runes::testing
