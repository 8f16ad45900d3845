// Preloaded (LD_PRELOAD) into a program that bench_first_frame starts: it marks on the monotonic
// clock when main starts and when each call that opens a window begins and ends, as lines
// "NAME NANOSECONDS" on the file descriptor RUNES_FIRST_FRAME_MARKS names. It wraps the calls
// and changes nothing they do. The libraries the window module loads with RTLD_LOCAL are not in
// the global scope, so the wrapped call is looked up in them by name when RTLD_NEXT misses it.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int marks_fd() {
    static int const fd = [] {
        char const* const value = std::getenv("RUNES_FIRST_FRAME_MARKS");
        return value != nullptr ? std::atoi(value) : -1;
    }();
    return fd;
}

void mark(char const* name, char const* what = "") {
    if (marks_fd() < 0) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[256];
    int const length = std::snprintf(line, sizeof line, "%s%s %lld\n", name, what,
                                     now.tv_sec * 1'000'000'000LL + now.tv_nsec);
    if (length > 0 && write(marks_fd(), line, static_cast<std::size_t>(length)) < 0) return;
}

// The real function: the next definition after this library's, else the one in the library
// that defines it once the program has loaded that.
template <typename F>
F real(char const* name, char const* library) {
    if (void* const next = dlsym(RTLD_NEXT, name)) return reinterpret_cast<F>(next);
    void* const handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    F const found = handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    if (handle != nullptr) dlclose(handle);
    if (found == nullptr) {
        std::fprintf(stderr, "first_frame_probe: no %s in %s\n", name, library);
        std::abort();
    }
    return found;
}

constexpr char k_sdl[] = "libSDL2-2.0.so.0";
constexpr char k_wayland[] = "libwayland-client.so.0";
constexpr char k_xkb[] = "libxkbcommon.so.0";

// Marks NAME begin and NAME end around a call of the real function.
template <typename F, typename... Arguments>
auto timed(char const* name, char const* library, Arguments... arguments) {
    F const function = real<F>(name, library);
    mark(name, " begin");
    auto const result = function(arguments...);
    mark(name, " end");
    return result;
}

using Main = int (*)(int, char**, char**);

Main& program_main() {
    static Main main = nullptr;
    return main;
}

int marked_main(int argc, char** argv, char** environment) {
    mark("main");
    return program_main()(argc, argv, environment);
}

}  // namespace

extern "C" {

// Every library the program links is loaded by the time this runs.
int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtld_fini)(), void* stack_end) {
    using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
    program_main() = main;
    auto const start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
    return start(marked_main, argc, argv, init, fini, rtld_fini, stack_end);
}

void* dlopen(char const* file, int mode) {
    using Open = void* (*)(char const*, int);
    static Open const open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    // Only the program's own loads are marked, not the look-ups this library makes.
    bool const marked = file != nullptr && (mode & RTLD_NOLOAD) == 0;
    char name[160] = "dlopen";
    if (marked) {
        char const* const slash = std::strrchr(file, '/');
        std::snprintf(name, sizeof name, "dlopen %s", slash != nullptr ? slash + 1 : file);
    }
    if (marked) mark(name, " begin");
    void* const handle = open(file, mode);
    if (marked) mark(name, " end");
    return handle;
}

int SDL_Init(unsigned flags) {
    return timed<int (*)(unsigned)>("SDL_Init", k_sdl, flags);
}

int SDL_InitSubSystem(unsigned flags) {
    return timed<int (*)(unsigned)>("SDL_InitSubSystem", k_sdl, flags);
}

void* SDL_CreateWindow(char const* title, int x, int y, int w, int h, unsigned flags) {
    return timed<void* (*)(char const*, int, int, int, int, unsigned)>(
        "SDL_CreateWindow", k_sdl, title, x, y, w, h, flags);
}

void SDL_ShowWindow(void* window) {
    auto const show = real<void (*)(void*)>("SDL_ShowWindow", k_sdl);
    mark("SDL_ShowWindow begin");
    show(window);
    mark("SDL_ShowWindow end");
}

void* SDL_GetWindowSurface(void* window) {
    return timed<void* (*)(void*)>("SDL_GetWindowSurface", k_sdl, window);
}

int SDL_UpdateWindowSurface(void* window) {
    return timed<int (*)(void*)>("SDL_UpdateWindowSurface", k_sdl, window);
}

int SDL_UpdateWindowSurfaceRects(void* window, void const* rects, int count) {
    return timed<int (*)(void*, void const*, int)>("SDL_UpdateWindowSurface", k_sdl, window,
                                                   rects, count);
}

void* wl_display_connect(char const* name) {
    return timed<void* (*)(char const*)>("wl_display_connect", k_wayland, name);
}

int wl_display_roundtrip(void* display) {
    return timed<int (*)(void*)>("wl_display_roundtrip", k_wayland, display);
}

// The Wayland window's first buffer is made when the compositor has configured the window.
int memfd_create(char const* name, unsigned flags) {
    return timed<int (*)(char const*, unsigned)>("memfd_create", "libc.so.6", name, flags);
}

int wl_display_flush(void* display) {
    return timed<int (*)(void*)>("wl_display_flush", k_wayland, display);
}

// The Wayland window's keyboard: the locale's compose table and the compositor's keymap.
void* xkb_compose_table_new_from_locale(void* context, char const* locale, int flags) {
    return timed<void* (*)(void*, char const*, int)>("xkb_compose_table_new_from_locale", k_xkb,
                                                     context, locale, flags);
}

void* xkb_keymap_new_from_string(void* context, char const* text, int format, int flags) {
    return timed<void* (*)(void*, char const*, int, int)>("xkb_keymap_new_from_string", k_xkb,
                                                          context, text, format, flags);
}

}  // extern "C"
