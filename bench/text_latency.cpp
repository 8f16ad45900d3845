// How long runes --text takes from a key's line to the last line of the page that answers it,
// and how much a whole game writes: the real binary on pipes, fed the lines of the reviewed
// transcript's game one at a time; a page is in when all of its bytes of the transcript have
// come. Prints the transcript's bytes, lines and pages, then the median, 90th percentile and
// largest time over every key of ROUNDS games (default 20).
// Run: make bench, or build/bench/bench_text_latency build/runes TRANSCRIPT KEYS [ROUNDS]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string file_text(char const* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> split(std::string const& text, std::string const& separator) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t const end = std::min(text.find(separator, at), text.size());
        parts.push_back(text.substr(at, end - at));
        at = end + separator.size();
    }
    return parts;
}

struct Game {
    pid_t pid;
    int keys;   // the game's standard input
    int pages;  // its standard output
};

Game start(char const* runes) {
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) std::exit(1);
    pid_t const pid = fork();
    if (pid == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        close(input[1]);
        close(output[0]);
        execl(runes, runes, "--text", "--clock", "12:00:30.00", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    return {pid, input[1], output[0]};
}

// Reads until `count` more bytes have come; the time the last of them came.
Clock::time_point read_bytes(int fd, std::size_t count) {
    char buffer[65536];
    while (count > 0) {
        ssize_t const got = read(fd, buffer, std::min(sizeof buffer, count));
        if (got <= 0) {
            std::fprintf(stderr, "the game wrote less than the transcript\n");
            std::exit(1);
        }
        count -= static_cast<std::size_t>(got);
    }
    return Clock::now();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_text_latency RUNES TRANSCRIPT KEYS [ROUNDS]\n");
        return 2;
    }
    std::string const transcript = file_text(argv[2]);
    std::vector<std::string> lines = split(file_text(argv[3]), "\n");
    lines.pop_back();  // after the last line end
    std::vector<std::string> const pages = split(transcript, "\n\n");
    int const rounds = argc > 4 ? std::atoi(argv[4]) : 20;
    std::printf("transcript: %zu bytes, %zu lines, %zu pages\n", transcript.size(),
                static_cast<std::size_t>(std::count(transcript.begin(), transcript.end(), '\n')),
                pages.size());
    std::vector<double> micros;
    for (int round = 0; round < rounds; ++round) {
        Game const game = start(argv[1]);
        read_bytes(game.pages, pages[0].size() + 1);  // the title, with its line end
        for (std::size_t key = 0; key + 1 < pages.size(); ++key) {
            std::string const line = lines[key] + "\n";
            auto const typed = Clock::now();
            if (write(game.keys, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                return 1;
            // The blank line before the page, and the page with its last line end.
            std::size_t const bytes = 1 + pages[key + 1].size() + (key + 2 < pages.size());
            auto const last = read_bytes(game.pages, bytes);
            micros.push_back(std::chrono::duration<double, std::micro>(last - typed).count());
        }
        if (write(game.keys, "\n", 1) != 1) return 1;  // the exit page's key
        close(game.keys);
        close(game.pages);
        waitpid(game.pid, nullptr, 0);
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&micros](double share) {
        return micros[static_cast<std::size_t>(share * static_cast<double>(micros.size() - 1))];
    };
    std::printf("key line to the page's last line, %zu keys: median %.0f us, 90%% %.0f us, "
                "largest %.0f us\n",
                micros.size(), at(0.5), at(0.9), micros.back());
    return 0;
}
