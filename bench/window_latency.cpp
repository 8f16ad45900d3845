// The window as a person sees it, timed at the X server: from the game's start to the title page
// on the screen, and from a key press (through XTest, as a keyboard sends it) to the new page on
// the screen, read back with XGetImage. Run on Xvfb by bench/window_bench.sh, and by
// bench/windows_measure.sh for the Windows window under Wine (RUNES a script that starts it):
//   bench_window_latency RUNES TITLE.png MENU.png INVALID.png PRESSES
// The pictures are the headless snapshots at the window's size: the title, the menu and the
// invalid-selection page, between which '9' and Space go back and forth.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    unsigned long at(int x, int y) const {
        std::size_t const i = (static_cast<std::size_t>(y) * width + x) * 3;
        return (static_cast<unsigned long>(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
    }
};

Picture read_png(char const* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path)) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        picture.width = static_cast<int>(image.width);
        picture.height = static_cast<int>(image.height);
    }
    return picture;
}

struct Probe {
    int x;
    int y;
    unsigned long colour;  // what the pixel shows on the page waited for
};

// A pixel where the page waited for differs from the one before it.
std::optional<Probe> differing_pixel(Picture const& before, Picture const& after) {
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            if (before.at(x, y) != after.at(x, y)) return Probe{x, y, after.at(x, y)};
    return std::nullopt;
}

unsigned long pixel_at(Display* display, Window window, Probe const& probe) {
    XImage* const image = XGetImage(display, window, probe.x, probe.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    unsigned long const pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Waits until the probe shows its colour; the time it took, or nullopt after 5 s.
std::optional<double> wait_for(Display* display, Window window, Probe const& probe,
                               Clock::time_point since) {
    while (Clock::now() - since < std::chrono::seconds(5)) {
        if (pixel_at(display, window, probe) == probe.colour)
            return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
    }
    return std::nullopt;
}

Window find_window(Display* display, char const* name) {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title != nullptr) {
            if (std::string(title) == name) found = children[i];
            XFree(title);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

void press(Display* display, KeySym key) {
    KeyCode const code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

// A window read before it is mapped answers with an error, which is no reason to stop.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: bench_window_latency RUNES TITLE.png MENU.png INVALID.png PRESSES\n",
                   stderr);
        return 2;
    }
    Picture const title = read_png(argv[2]);
    Picture const menu = read_png(argv[3]);
    Picture const invalid = read_png(argv[4]);
    int const presses = std::atoi(argv[5]);
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr || title.width == 0 || menu.width == 0 || invalid.width == 0) {
        std::fputs("bench_window_latency: no display or unreadable pictures\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignore_error);
    Picture blank = title;
    std::fill(blank.rgb.begin(), blank.rgb.end(), 0);
    Probe const title_probe = *differing_pixel(blank, title);

    auto const started = Clock::now();
    pid_t const game = fork();
    if (game == 0) {
        execl(argv[1], argv[1], "--window", "--clock", "12:00:30.00", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The title's first text pixel, read in the window once it is there: wherever the window
    // manager (or none) puts it.
    Window window = 0;
    std::optional<double> first_frame;
    while (!first_frame && Clock::now() - started < std::chrono::seconds(20)) {
        if (window == 0) window = find_window(display, "Rune Orvex");
        if (window != 0 && pixel_at(display, window, title_probe) == title_probe.colour)
            first_frame = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    }
    if (!first_frame) {
        std::fputs("bench_window_latency: the title page never showed\n", stderr);
        kill(game, SIGKILL);
        return 1;
    }
    std::printf("first frame (start to the title on the screen): %.1f ms\n", *first_frame);

    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    press(display, XK_space);  // the chart
    press(display, XK_space);  // the menu
    Probe const to_menu_probe = *differing_pixel(invalid, menu);
    Probe const to_invalid_probe = *differing_pixel(menu, invalid);
    wait_for(display, window, to_menu_probe, Clock::now());
    std::vector<double> latencies;
    for (int i = 0; i < presses; ++i) {
        bool const to_invalid = i % 2 == 0;
        auto const pressed = Clock::now();
        press(display, to_invalid ? XK_9 : XK_space);
        std::optional<double> const took =
            wait_for(display, window, to_invalid ? to_invalid_probe : to_menu_probe, pressed);
        if (!took) {
            std::fputs("bench_window_latency: a page never showed\n", stderr);
            kill(game, SIGKILL);
            return 1;
        }
        latencies.push_back(*took);
        usleep(5000);  // a person's pace, and time for the game to go back to its key wait
    }
    std::printf(
        "key press to new picture at %d x %d, %d presses: median %.2f ms, 90th %.2f ms, "
        "max %.2f ms\n",
        menu.width, menu.height, presses, median(latencies), percentile(latencies, 0.9),
        *std::max_element(latencies.begin(), latencies.end()));
    kill(game, SIGTERM);
    int status = 0;
    waitpid(game, &status, 0);
    XCloseDisplay(display);
    return 0;
}
