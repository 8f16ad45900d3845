// From exec to the first frame on the screen, step by step, for programs started side by side in
// one run (the game's window and a plain SDL program), each several times in turn:
//   bench_first_frame [--runs N] [--window ID] PROBE.so -- NAME [VAR=VALUE...] COMMAND... [-- ...]
// Each program runs with PROBE.so preloaded (bench/first_frame_probe.cpp), which marks when its
// main starts and when the calls that open its window begin and end. Its first frame is on the
// screen when a row of 201 pixels, 150 below the centre of the X window ID (default: the root
// window of $DISPLAY; a nested compositor's output window for Wayland) shows the title page's grey,
// read back from the X server every 0.2 ms. Prints each program's median steps, in milliseconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned long k_title_grey = 0xAAAAAA;
constexpr int k_row_half_width = 100;
constexpr int k_row_below_centre = 150;

struct Program {
    std::string name;
    std::vector<std::string> environment;  // VAR=VALUE, set for it alone
    std::vector<std::string> command;
};

// A mark's name and when it came, in ms from just before the program was started.
using Marks = std::vector<std::pair<std::string, double>>;

double nanoseconds_to_ms(long long ns, Clock::time_point since) {
    auto const since_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(since.time_since_epoch()).count();
    return static_cast<double>(ns - since_ns) / 1e6;
}

// Read once the program has ended; not waiting for a child of its own that may hold the pipe.
Marks read_marks(int fd, Clock::time_point since) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    Marks marks;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string const line = text.substr(start, end - start);
        std::size_t const space = line.rfind(' ');
        if (space == std::string::npos) continue;
        marks.emplace_back(line.substr(0, space),
                           nanoseconds_to_ms(std::atoll(line.c_str() + space + 1), since));
    }
    return marks;
}

// Whether the row below the window's centre shows the title page's grey all along.
bool shows_grey(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    int const x = attributes.width / 2 - k_row_half_width;
    int const y = attributes.height / 2 + k_row_below_centre;
    XImage* const image =
        XGetImage(display, window, x, y, 2 * k_row_half_width + 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool grey = true;
    for (int i = 0; i <= 2 * k_row_half_width && grey; ++i)
        grey = (XGetPixel(image, i, 0) & 0xFFFFFF) == k_title_grey;
    XDestroyImage(image);
    return grey;
}

int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

// Starts the program with the probe, waits for its first frame, ends it; its marks and the
// frame's time as the mark "on the screen", or nullopt when no frame came in 20 s.
std::optional<Marks> run_once(Program const& program, char const* probe, Display* display,
                              Window window) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return std::nullopt;
    auto const started = Clock::now();
    pid_t const child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        for (std::string const& setting : program.environment)
            putenv(const_cast<char*>(setting.c_str()));
        setenv("LD_PRELOAD", probe, 1);
        setenv("RUNES_FIRST_FRAME_MARKS", std::to_string(pipe_fds[1]).c_str(), 1);
        std::vector<char*> arguments;
        for (std::string const& argument : program.command)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    std::optional<double> shown;
    while (!shown && Clock::now() - started < std::chrono::seconds(20)) {
        if (shows_grey(display, window))
            shown = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        else
            usleep(200);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    Marks marks = read_marks(pipe_fds[0], started);
    close(pipe_fds[0]);
    // The window must be gone before the next program starts.
    for (int wait = 0; wait < 5000 && shows_grey(display, window); ++wait)
        usleep(1000);
    usleep(100'000);
    if (!shown || shows_grey(display, window)) return std::nullopt;
    marks.emplace_back("on the screen", *shown);
    return marks;
}

std::optional<double> first(Marks const& marks, std::string const& name, double after = -1e9) {
    for (auto const& [mark, at] : marks)
        if (mark == name && at >= after) return at;
    return std::nullopt;
}

std::optional<double> last_before(Marks const& marks, std::string const& name, double before) {
    std::optional<double> found;
    for (auto const& [mark, at] : marks)
        if (mark == name && at <= before) found = at;
    return found;
}

// The time between a mark's begin and its end, summed over each time it came before `until`.
double spent(Marks const& marks, std::string const& name, double until) {
    double total = 0;
    for (auto const& [mark, at] : marks)
        if (mark == name + " begin" && at <= until)
            if (std::optional<double> const end = first(marks, name + " end", at))
                total += *end - at;
    return total;
}

// The steps of one run, each a duration in ms, in the order they happen; a step whose marks a
// program does not make is left out, and "other" is what lies between the steps.
std::vector<std::pair<std::string, double>> steps(Marks const& marks) {
    double const screen = *first(marks, "on the screen");
    // The frame sent: SDL's last update before the screen showed it, or the commit of the first
    // Wayland buffer, flushed right after it is drawn (a buffer the window makes later, for a
    // second configure while the compositor holds the first, only redraws the title bar).
    std::optional<double> sent = last_before(marks, "SDL_UpdateWindowSurface end", screen);
    if (std::optional<double> const made = first(marks, "memfd_create end"))
        sent = first(marks, "wl_display_flush end", *made);
    double const until = sent.value_or(screen);
    std::vector<std::pair<std::string, double>> found;
    double covered = 0;
    auto step = [&](char const* label, double ms) {
        if (ms <= 0) return;
        found.emplace_back(label, ms);
        covered += ms;
    };
    auto between = [](std::optional<double> from, std::optional<double> to) {
        return from && to ? *to - *from : 0.0;
    };
    step("exec to main (the program's libraries)", first(marks, "main").value_or(0));
    step("loading the window modules (SDL's libraries)",
         spent(marks, "dlopen runes-window.so", until) +
             spent(marks, "dlopen runes-window-sdl.so", until));
    step("SDL's start", spent(marks, "SDL_Init", until) + spent(marks, "SDL_InitSubSystem", until));
    step("SDL's window and its map",
         spent(marks, "SDL_CreateWindow", until) + spent(marks, "SDL_ShowWindow", until));
    step("the window surface", between(first(marks, "SDL_GetWindowSurface begin"),
                                       first(marks, "SDL_GetWindowSurface end")));
    step("scaling the first frame and sending it",
         between(first(marks, "SDL_GetWindowSurface end"), sent));
    std::optional<double> const buffer = first(marks, "memfd_create begin");
    if (buffer) {
        std::optional<double> const globals = last_before(marks, "wl_display_roundtrip end", *buffer);
        auto keyboard = [&](double before) {
            return spent(marks, "xkb_compose_table_new_from_locale", before) +
                   spent(marks, "xkb_keymap_new_from_string", before);
        };
        step("Wayland's start (connect, globals)",
             between(first(marks, "wl_display_connect begin"), globals));
        step("the keyboard (compose table, keymap)", keyboard(until));
        step("the window, to the compositor's configure",
             between(globals, buffer) - keyboard(*buffer));
        step("the first buffer: made, drawn, sent", between(buffer, sent));
    }
    step("sent to on the screen", between(sent, screen));
    found.emplace_back("other (the program's own work, waits)", screen - covered);
    found.emplace_back("exec to the first frame", screen);
    return found;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(Program const& program, std::vector<Marks> const& runs) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> durations;
    for (Marks const& marks : runs)
        for (auto const& [label, ms] : steps(marks)) {
            if (!durations.contains(label)) order.push_back(label);
            durations[label].push_back(ms);
        }
    std::string command;
    for (std::string const& part : program.command)
        command += (command.empty() ? "" : " ") + part.substr(part.rfind('/') + 1);
    std::printf("%s (%s), median of %zu runs:\n", program.name.c_str(), command.c_str(),
                runs.size());
    for (std::string const& label : order)
        std::printf("  %-44s %6.1f ms\n", label.c_str(), median(durations[label]));
}

std::vector<Program> parse_programs(int argc, char** argv, int from) {
    std::vector<Program> programs;
    for (int i = from; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            programs.emplace_back();
            continue;
        }
        if (programs.empty()) return {};
        Program& program = programs.back();
        if (program.name.empty())
            program.name = argv[i];
        else if (program.command.empty() && std::strchr(argv[i], '=') != nullptr)
            program.environment.emplace_back(argv[i]);
        else
            program.command.emplace_back(argv[i]);
    }
    for (Program const& program : programs)
        if (program.command.empty()) return {};
    return programs;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    Window window = 0;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-' && argv[i][2] != '\0'; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--window") == 0) window = std::strtoul(argv[i + 1], nullptr, 0);
    }
    char const* const probe = i < argc ? argv[i] : nullptr;
    std::vector<Program> const programs = parse_programs(argc, argv, i + 1);
    if (probe == nullptr || programs.empty()) {
        std::fputs("usage: bench_first_frame [--runs N] [--window ID] PROBE.so -- NAME "
                   "[VAR=VALUE...] COMMAND... [-- ...]\n",
                   stderr);
        return 2;
    }
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("bench_first_frame: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignore_error);
    if (window == 0) window = DefaultRootWindow(display);
    if (shows_grey(display, window)) {
        std::fputs("bench_first_frame: the screen shows the grey before any program starts\n",
                   stderr);
        return 1;
    }
    std::vector<std::vector<Marks>> results(programs.size());
    for (int run = 0; run < runs; ++run)
        for (std::size_t p = 0; p < programs.size(); ++p) {
            std::optional<Marks> marks = run_once(programs[p], probe, display, window);
            if (!marks) {
                std::fprintf(stderr, "bench_first_frame: %s showed no first frame, or did not go\n",
                             programs[p].name.c_str());
                return 1;
            }
            results[p].push_back(std::move(*marks));
        }
    for (std::size_t p = 0; p < programs.size(); ++p)
        report(programs[p], results[p]);
    if (std::getenv("TIMELINE"))
        for (std::size_t p = 0; p < programs.size(); ++p) {
            std::printf("%s, last run:\n", programs[p].name.c_str());
            for (auto const& [mark, at] : results[p].back())
                std::printf("  %8.2f %s\n", at, mark.c_str());
        }
    XCloseDisplay(display);
    return 0;
}
