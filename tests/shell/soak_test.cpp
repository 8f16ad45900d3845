// A long run of random key codes through the headless platform: every page sees every kind of
// key, nothing crashes or leaks (the sanitizer build runs it too), and the menu still answers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/console.hpp"
#include "platform/headless/headless.hpp"
#include "platform/posix/system_clock.hpp"
#include "shell/program.hpp"

namespace runes {
namespace {

std::vector<unsigned char> random_keys(std::size_t count) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> code(0, 255);
    std::vector<unsigned char> keys;
    keys.reserve(count + 16);
    while (keys.size() < count) {
        int const c = code(random);
        if (c != '7') keys.push_back(static_cast<unsigned char>(c));  // '7' would end the run early
    }
    return keys;
}

TEST(Soak, HundredsOfThousandsOfRandomKeysThenTheMenuStillExits) {
    std::vector<unsigned char> keys = random_keys(300'000);
    // Ten keys finish any page (the longest reading waits seven times), leaving the menu or the
    // invalid-selection page; from either, three 7s reach the exit page and end the run.
    keys.insert(keys.end(), 10, ' ');
    keys.insert(keys.end(), 3, '7');
    HeadlessPlatform platform(keys, system_clock(TimeOfDay{23, 59, 59, 50}));
    Console console(platform);
    Program program(console);
    program.run();
    EXPECT_EQ(program.quit_flag(), 1.0f);
    EXPECT_GT(platform.waits(), 300'000u);
}

}  // namespace
}  // namespace runes
