// The window's pictures in memory shared with the compositor: at most two buffers of the
// surface's size in pixels, each redrawn only where the screen changed since it was last shown.
// Used by the Wayland window.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "display/picture_layout.hpp"
#include "display/picture_scaler.hpp"

struct wl_shm;
struct wl_buffer;
struct wl_buffer_listener;

namespace runes {

class ShmBuffer {
public:
    enum class Alpha { opaque, with_alpha };
    // nullptr when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> make(wl_shm* shm, Size size, Alpha alpha = Alpha::opaque);
    ~ShmBuffer();
    ShmBuffer(ShmBuffer const&) = delete;
    ShmBuffer& operator=(ShmBuffer const&) = delete;

    wl_buffer* buffer() const { return m_buffer; }
    Size size() const { return m_size; }
    std::span<std::uint32_t> pixels() const { return m_pixels; }
    bool busy() const { return m_busy; }
    void attached() { m_busy = true; }

    // Never drawn yet: it needs the whole picture, bars included.
    bool fresh() const { return m_fresh; }
    void drawn(int bar_rows, unsigned bar) {
        m_fresh = false;
        stale = {0, 0};
        drawn_bar_rows = bar_rows;
        bar_version = bar;
    }
    // Screen rows that changed since this buffer was drawn.
    RowSpan stale{0, 0};
    // The rows of title bar above its picture, and the frame's bar_version they show.
    int drawn_bar_rows = 0;
    unsigned bar_version = 0;

private:
    ShmBuffer(wl_buffer* buffer, std::span<std::uint32_t> pixels, Size size)
        : m_buffer(buffer), m_pixels(pixels), m_size(size) {}
    static void on_release(void* data, wl_buffer*);
    static wl_buffer_listener const k_listener;

    wl_buffer* m_buffer;
    std::span<std::uint32_t> m_pixels;
    Size m_size;
    bool m_busy = false;  // the compositor may still read it
    bool m_fresh = true;
};

class ShmPictures {
public:
    explicit ShmPictures(wl_shm* shm) : m_shm(shm) {}

    // A buffer of the size that the compositor has let go of, made when there is none: nullptr
    // while both are still held (a release is on its way) or when no memory can be had.
    ShmBuffer* free_buffer(Size size);
    // The screen rows a present changed: every buffer must redraw them before it is shown.
    void screen_changed(RowSpan rows);

private:
    wl_shm* m_shm;
    std::vector<std::unique_ptr<ShmBuffer>> m_buffers;
};

}  // namespace runes
