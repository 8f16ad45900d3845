// The plain SDL program the game's first frame is held against: SDL_CreateWindow, a 640 x 350
// buffer (the title page's grey) scaled to the window surface in software (SDL_BlitScaled), then it waits for
// events until it is closed or killed. Started by bench_first_frame:
//   bench_plain_sdl_window WIDTHxHEIGHT
#include <SDL.h>

#include <cstdio>

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc != 2 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fputs("usage: bench_plain_sdl_window WIDTHxHEIGHT\n", stderr);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_plain_sdl_window: %s\n", SDL_GetError());
        return 1;
    }
    // On X11 the window surface in the X server's shared memory, as the game draws, not through
    // OpenGL (SDL's other drivers have no surface of their own).
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* const window = SDL_CreateWindow("plain SDL", SDL_WINDOWPOS_CENTERED,
                                                SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Surface* const surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    // In the surface's own format, so that the scaling is SDL's fast stretch, not a conversion.
    SDL_Surface* const buffer =
        surface != nullptr
            ? SDL_CreateRGBSurfaceWithFormat(0, 640, 350, 32, surface->format->format)
            : nullptr;
    if (buffer == nullptr) {
        std::fprintf(stderr, "bench_plain_sdl_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(buffer, nullptr, SDL_MapRGB(buffer->format, 0xAA, 0xAA, 0xAA));
    SDL_BlitScaled(buffer, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(window);
    SDL_Event event;
    while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
    }
    SDL_FreeSurface(buffer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
