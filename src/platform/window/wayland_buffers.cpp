// Each buffer has its own anonymous file, so a buffer of an old size goes away whole.
#include "platform/window/wayland_buffers.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>

namespace runes {
namespace {

// Allocates pixel memory that the compositor reads directly and hands it out for drawing. A buffer
// is off limits from attached() until the compositor's release event clears the busy flag, so at
// most two take turns. Changed screen rows pile up in each buffer, even a busy one, until it is
// next drawn.
constexpr std::size_t k_most_buffers = 2;
constexpr int k_bytes_per_pixel = 4;

}  // namespace

std::unique_ptr<ShmBuffer> ShmBuffer::make(wl_shm* shm, Size size, Alpha alpha) {
    std::size_t const bytes = static_cast<std::size_t>(size.width) *
                              static_cast<std::size_t>(size.height) * k_bytes_per_pixel;
    int const fd = memfd_create("runes-picture", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* memory = MAP_FAILED;
    // A new memfd is empty, so it needs its length before it is mapped. Failure of either call
    // leaves MAP_FAILED and takes the one exit below.
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* const pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* const buffer = wl_shm_pool_create_buffer(
        pool, 0, size.width, size.height, size.width * k_bytes_per_pixel,
        alpha == Alpha::opaque ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory; neither the pool nor the file is needed any more.
    wl_shm_pool_destroy(pool);
    close(fd);
    std::unique_ptr<ShmBuffer> made(new ShmBuffer(
        buffer, std::span(static_cast<std::uint32_t*>(memory), bytes / k_bytes_per_pixel), size));
    // The listener holds the object's raw address, which stays the same when the unique_ptr is
    // moved.
    wl_buffer_add_listener(buffer, &k_listener, made.get());
    return made;
}

wl_buffer_listener const ShmBuffer::k_listener = {on_release};

void ShmBuffer::on_release(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->m_busy = false;
}

ShmBuffer::~ShmBuffer() {
    wl_buffer_destroy(m_buffer);
    munmap(m_pixels.data(), m_pixels.size_bytes());
}

ShmBuffer* ShmPictures::free_buffer(Size size) {
    // A busy buffer of an old size survives this and still counts towards the two, so a resize may
    // get nullptr until a release.
    std::erase_if(m_buffers,
                  [size](auto const& buffer) { return buffer->size() != size && !buffer->busy(); });
    for (auto const& buffer : m_buffers)
        if (!buffer->busy() && buffer->size() == size) return buffer.get();
    if (m_buffers.size() >= k_most_buffers) return nullptr;
    std::unique_ptr<ShmBuffer> made = ShmBuffer::make(m_shm, size);
    if (!made) return nullptr;
    m_buffers.push_back(std::move(made));
    return m_buffers.back().get();
}

void ShmPictures::screen_changed(RowSpan rows) {
    if (rows.empty()) return;
    for (auto const& buffer : m_buffers) {
        RowSpan& stale = buffer->stale;
        // The union is one span: 10 to 20 joined with 50 to 60 becomes 10 to 60. An empty span is
        // replaced, as joining {0, 0} would stretch it to row 0.
        stale = stale.empty()
                    ? rows
                    : RowSpan{std::min(stale.first, rows.first), std::max(stale.end, rows.end)};
    }
}

}  // namespace runes
