// libpng writer. libpng reports errors by longjmp, so nothing with a destructor may live between
// setjmp and the libpng calls; the row source and the buffers are made outside encode().
#include "platform/posix/png.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "display/screen.hpp"
#include "platform/headless/snapshot_folder.hpp"

namespace runes {
namespace {

// What libpng said when it gave up; plain, as it lives across the longjmp.
struct PngFailure {
    char message[128];
};

// libpng's own handlers print to stderr; these keep the message for the one line main prints.
[[noreturn]] void keep_png_error(png_structp png, png_const_charp message) {
    auto* const failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void ignore_png_warning(png_structp, png_const_charp) {}  // a warning still makes a picture

void append_to_memory(png_structp png, png_bytep data, png_size_t size) {
    bool appended = true;
    try {
        auto* const memory = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
        memory->insert(memory->end(), data, data + size);
    } catch (std::bad_alloc const&) {
        appended = false;
    }
    if (!appended) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

// A picture as the file stores it: its colour type and depth, the palette, and the rows when
// they are held whole.
struct StoredPicture {
    int width = 0;
    int height = 0;
    int colour_type = PNG_COLOR_TYPE_RGB;
    int bit_depth = 8;
    std::vector<png_color> palette = {};
    std::vector<png_byte> transparency = {};  // the alpha of the first palette entries
    std::vector<std::uint8_t> pixels = {};
    std::size_t row_bytes = 0;

    std::uint8_t const* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * row_bytes;
    }
};

struct PngDeflate {
    int filters;
    int strategy;
    int level;
    int mem_level;
};

// The screen's pictures, also scaled, are large flat areas and rows that repeat the one above
// (a text row's background, the space between lines, a screen row made taller): filtered "up",
// those rows are zeros, which run-length matching keeps short. Memory level 5 ends a block every
// 2,048 codes, whose codes then fit each part of the picture: smaller, and no slower. Measured
// on a reading's pages, this beat every other filter, level and memory level that is as fast.
constexpr PngDeflate k_screen_deflate{PNG_FILTER_UP, Z_RLE, 1, 5};
// Any other picture: run-length matching of the rows as they are.
constexpr PngDeflate k_fast_deflate{PNG_FILTER_NONE, Z_RLE, 1, 8};

// What an optimising tool tries: every filter, and every strategy at the higher levels.
std::vector<PngDeflate> smallest_trials() {
    std::vector<PngDeflate> trials;
    for (int const filters : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG,
                              PNG_FILTER_PAETH, PNG_ALL_FILTERS})
        for (int const strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, Z_HUFFMAN_ONLY})
            for (int const level : {9, 8, 7})
                for (int const mem_level : {9, 8})
                    trials.push_back({filters, strategy, level, mem_level});
    return trials;
}

// The pixels as given, 8 bits a channel.
StoredPicture as_given(int width, int height, PixelFormat format) {
    bool const alpha = format == PixelFormat::rgba;
    return {width, height, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 8, {},
            {},    {},     static_cast<std::size_t>(width) * (alpha ? 4 : 3)};
}

std::uint32_t rgba_at(std::span<std::uint8_t const> pixels, std::size_t i, int channels) {
    std::uint8_t const* const p = pixels.data() + i * channels;
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           (channels == 4 ? p[3] : 0xFFu);
}

// The fewest bits a pixel that hold `colours` palette entries.
int palette_depth(std::size_t colours) {
    if (colours <= 2) return 1;
    if (colours <= 4) return 2;
    return colours <= 16 ? 4 : 8;
}

// A palette picture of the same pixels, when they have at most 256 colours: the translucent
// colours first, so that their alphas are a short list, then the opaque ones, each in the order
// met.
std::optional<StoredPicture> as_palette(std::span<std::uint8_t const> pixels, int width, int height,
                                        int channels) {
    std::size_t const count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint32_t> colours;
    std::unordered_map<std::uint32_t, std::size_t> met;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t const colour = rgba_at(pixels, i, channels);
        if (met.emplace(colour, colours.size()).second) colours.push_back(colour);
        if (colours.size() > 256) return std::nullopt;
    }
    std::stable_partition(colours.begin(), colours.end(),
                          [](std::uint32_t c) { return (c & 0xFFu) != 0xFFu; });
    StoredPicture stored{width, height, PNG_COLOR_TYPE_PALETTE, palette_depth(colours.size())};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        std::uint32_t const c = colours[i];
        met[c] = i;
        stored.palette.push_back({static_cast<png_byte>(c >> 24), static_cast<png_byte>(c >> 16),
                                  static_cast<png_byte>(c >> 8)});
        if ((c & 0xFFu) != 0xFFu) stored.transparency.push_back(static_cast<png_byte>(c));
    }
    int const bits = stored.bit_depth;
    stored.row_bytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
    stored.pixels.assign(stored.row_bytes * height, 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* const row = stored.pixels.data() + y * stored.row_bytes;
        for (int x = 0; x < width; ++x) {
            std::size_t const index =
                met[rgba_at(pixels, static_cast<std::size_t>(y) * width + x, channels)];
            int const bit = x * bits;
            row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
        }
    }
    return stored;
}

// Grey, with its alpha where a pixel is not opaque, when every pixel is grey.
std::optional<StoredPicture> as_grey(std::span<std::uint8_t const> pixels, int width, int height,
                                     int channels) {
    std::size_t const count = static_cast<std::size_t>(width) * height;
    bool opaque = true;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t const* const p = pixels.data() + i * channels;
        if (p[0] != p[1] || p[0] != p[2]) return std::nullopt;
        opaque = opaque && (channels == 3 || p[3] == 0xFF);
    }
    int const stored_channels = opaque ? 1 : 2;
    StoredPicture stored{width, height, opaque ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_GRAY_ALPHA,
                         8};
    stored.row_bytes = static_cast<std::size_t>(width) * stored_channels;
    for (std::size_t i = 0; i < count; ++i) {
        stored.pixels.push_back(pixels[i * channels]);
        if (!opaque) stored.pixels.push_back(pixels[i * channels + 3]);
    }
    return stored;
}

// The smallest form that gives back exactly these pixels.
StoredPicture smallest_form(std::span<std::uint8_t const> pixels, int width, int height,
                            PixelFormat format) {
    int const channels = format == PixelFormat::rgba ? 4 : 3;
    // Grey takes a byte a pixel without a palette; a palette, a byte or less with one.
    std::optional<StoredPicture> grey = as_grey(pixels, width, height, channels);
    if (grey && grey->colour_type == PNG_COLOR_TYPE_GRAY) return std::move(*grey);
    if (std::optional<StoredPicture> palette = as_palette(pixels, width, height, channels))
        return std::move(*palette);
    if (grey) return std::move(*grey);
    std::size_t const count = static_cast<std::size_t>(width) * height;
    bool opaque = channels == 3;
    for (std::size_t i = 0; !opaque && i < count && pixels[i * 4 + 3] == 0xFF; ++i)
        opaque = i + 1 == count;
    StoredPicture stored = as_given(width, height, opaque ? PixelFormat::rgb : format);
    if (opaque && channels == 4) {
        for (std::size_t i = 0; i < count; ++i)
            stored.pixels.insert(stored.pixels.end(), pixels.data() + i * 4,
                                 pixels.data() + i * 4 + 3);
    } else {
        stored.pixels.assign(pixels.begin(), pixels.begin() + count * channels);
    }
    return stored;
}

// Where encode() puts the file's bytes: an open file, or memory for comparing ways to compress.
struct PngSink {
    std::FILE* file = nullptr;
    std::vector<std::uint8_t>* memory = nullptr;
    PngMemory* memory_pool = nullptr;  // libpng's own memory, when kept from picture to picture
};

using RowSource = std::function<std::uint8_t const*(int y)>;

// Returns false when libpng longjmp'd out; no C++ objects are created in here.
png_voidp take_memory(png_structp png, png_alloc_size_t size) {
    return static_cast<PngMemory*>(png_get_mem_ptr(png))->take(size);
}

void give_memory_back(png_structp png, png_voidp block) {
    static_cast<PngMemory*>(png_get_mem_ptr(png))->give_back(block);
}

png_structp create_writer(PngMemory* memory, PngFailure* failure) {
    if (memory == nullptr)
        return png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, keep_png_error,
                                       ignore_png_warning);
    return png_create_write_struct_2(PNG_LIBPNG_VER_STRING, failure, keep_png_error,
                                     ignore_png_warning, memory, take_memory, give_memory_back);
}

bool encode(PngSink sink, StoredPicture const& form, PngDeflate deflate, RowSource const& rows,
            PngFailure* failure) {
    png_structp png = create_writer(sink.memory_pool, failure);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (sink.file != nullptr)
        png_init_io(png, sink.file);
    else
        png_set_write_fn(png, sink.memory, append_to_memory, flush_nothing);
    png_set_compression_level(png, deflate.level);
    png_set_compression_strategy(png, deflate.strategy);
    png_set_compression_mem_level(png, deflate.mem_level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, deflate.filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(form.width),
                 static_cast<png_uint_32>(form.height), form.bit_depth, form.colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!form.palette.empty())
        png_set_PLTE(png, info, form.palette.data(), static_cast<int>(form.palette.size()));
    if (!form.transparency.empty())
        png_set_tRNS(png, info, form.transparency.data(),
                     static_cast<int>(form.transparency.size()), nullptr);
    png_write_info(png, info);
    for (int y = 0; y < form.height; ++y)
        png_write_row(png, rows(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A new file of that name, made by us: a file or link already there (left by a process that
// had our number before) is removed, never opened.
std::FILE* create_new(int folder_fd, std::string const& name) {
    int const flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folder_fd, name.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST && ::unlinkat(folder_fd, name.c_str(), 0) == 0)
        fd = ::openat(folder_fd, name.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    std::FILE* const file = ::fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
    return file;
}

// Fills the temporary file, closes it and renames it into place; empty on success, else why
// not. `fill` returns whether it wrote everything and, if not, libpng's reason or nothing.
std::string write_whole(PictureFile const& file,
                        std::function<bool(std::FILE*, PngFailure&)> const& fill) {
    std::FILE* const out = create_new(file.folder_fd, file.temporary);
    if (out == nullptr) return std::strerror(errno);
    PngFailure failure{};
    errno = 0;
    bool const filled = fill(out, failure);
    bool const flushed = std::fflush(out) == 0;
    int const saved_errno = errno;
    bool const closed = std::fclose(out) == 0;
    std::string reason;
    if (filled && flushed && closed) {
        if (::renameat(file.folder_fd, file.temporary.c_str(), file.folder_fd, file.name.c_str()) ==
            0)
            return {};
        reason = std::strerror(errno);
    } else if (saved_errno != 0) {
        // A failed write names the system's reason ("No space left on device"), not libpng's.
        reason = std::strerror(saved_errno);
    } else if (!closed) {
        reason = std::strerror(errno);
    } else {
        reason = failure.message[0] != '\0' ? std::string("libpng: ") + failure.message
                                            : "libpng could not start";
    }
    ::unlinkat(file.folder_fd, file.temporary.c_str(), 0);  // never leave half a picture behind
    return reason;
}

std::string write_streamed(PictureFile const& file, StoredPicture const& form, PngDeflate deflate,
                           RowSource const& rows) {
    return write_whole(file, [&](std::FILE* out, PngFailure& failure) {
        return encode({out, nullptr, file.memory}, form, deflate, rows, &failure);
    });
}

// Every way of compressing worth trying, the smallest kept: the work of an optimising tool.
std::string write_smallest(PictureFile const& file, StoredPicture const& form) {
    RowSource const rows = [&](int y) { return form.row(y); };
    std::vector<std::uint8_t> best;
    std::vector<std::uint8_t> trial;
    PngFailure failure{};
    for (PngDeflate const deflate : smallest_trials()) {
        trial.clear();
        if (!encode({nullptr, &trial}, form, deflate, rows, &failure))
            return failure.message[0] != '\0' ? std::string("libpng: ") + failure.message
                                              : "libpng could not start";
        if (best.empty() || trial.size() < best.size()) std::swap(best, trial);
    }
    return write_whole(file, [&](std::FILE* out, PngFailure&) {
        return std::fwrite(best.data(), 1, best.size(), out) == best.size();
    });
}

// The folder of `path`, opened to write in, and the temporary name of the picture in it.
struct PathFile {
    int folder_fd;
    std::string name;
    std::string temporary;
};

std::optional<PathFile> open_path(std::filesystem::path const& path) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    int const fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string name = path.filename().string();
    std::string temporary = temporary_name(name, static_cast<std::uint64_t>(::getpid()));
    return PathFile{fd, std::move(name), std::move(temporary)};
}

std::string write_at_path(std::filesystem::path const& path,
                          std::function<std::string(PictureFile const&)> const& write) {
    std::optional<PathFile> const opened = open_path(path);
    if (!opened) return std::strerror(errno);
    std::string const failure = write({opened->folder_fd, opened->name, opened->temporary});
    ::close(opened->folder_fd);
    return failure;
}

// Two pixels a byte, the left one in the high half, as a 4-bit palette picture keeps them;
// where the processor has SSE2 (every x86-64), 32 pixels at a time.
void pack_pixel_pairs(std::uint8_t const* pixels, std::uint8_t* packed, std::size_t pairs) {
#ifdef __SSE2__
    std::size_t const blocks = pairs / 16;
    __m128i const low_half = _mm_set1_epi16(0x0F);
    // Each 16-bit lane holds a pair, the left pixel in its low byte, and becomes the byte
    // (left << 4) | right, below 256, which packing keeps whole.
    auto pair_bytes = [&](std::uint8_t const* from) {
        __m128i const lanes = _mm_loadu_si128(reinterpret_cast<__m128i const*>(from));
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lanes, low_half), 4),
                            _mm_and_si128(_mm_srli_epi16(lanes, 8), low_half));
    };
    for (std::size_t block = 0; block < blocks; ++block) {
        std::uint8_t const* const from = pixels + 32 * block;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + 16 * block),
                         _mm_packus_epi16(pair_bytes(from), pair_bytes(from + 16)));
    }
#else
    std::size_t const blocks = 0;
#endif
    for (std::size_t x = 16 * blocks; x < pairs; ++x)
        packed[x] = static_cast<std::uint8_t>(pixels[2 * x] << 4 | (pixels[2 * x + 1] & 0x0F));
}

// 0xAARRGGBB as the bytes R, G, B and a zero: the word's bytes reversed, which a compiler makes
// one instruction, then moved down past the alpha.
constexpr std::uint32_t rgb_of_word(std::uint32_t word) {
    std::uint32_t const reversed =
        (word << 24) | ((word << 8) & 0x00FF0000u) | ((word >> 8) & 0x0000FF00u) | (word >> 24);
    return reversed >> 8;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Four words at a time with one byte shuffle, where the processor has SSSE3 (all but the first
// x86-64 processors); returns how many it did. Each 16-byte store's last 4 bytes are overwritten
// by the next, so the last few words are left to the plain loop, lest a store run past the row.
__attribute__((target("ssse3"))) std::size_t shuffle_to_rgb(std::uint32_t const* words,
                                                            std::size_t count, std::uint8_t* rgb) {
    __m128i const order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15);
    std::size_t done = 0;
    for (; count - done >= 6; done += 4) {
        __m128i const four = _mm_loadu_si128(reinterpret_cast<__m128i const*>(words + done));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * done), _mm_shuffle_epi8(four, order));
    }
    return done;
}

std::size_t words_to_rgb_shuffled(std::uint32_t const* words, std::size_t count,
                                  std::uint8_t* rgb) {
    static bool const has_ssse3 = __builtin_cpu_supports("ssse3");
    return has_ssse3 && count >= 6 ? shuffle_to_rgb(words, count, rgb) : 0;
}
#else
std::size_t words_to_rgb_shuffled(std::uint32_t const*, std::size_t, std::uint8_t*) {
    return 0;
}
#endif

}  // namespace

PngMemory::~PngMemory() {
    for (Block const& block : m_blocks)
        std::free(block.data);
}

// The same sizes come back picture after picture: the smallest free block that is large enough.
void* PngMemory::take(std::size_t size) {
    Block* best = nullptr;
    for (Block& block : m_blocks)
        if (!block.taken && block.size >= size && (best == nullptr || block.size < best->size))
            best = &block;
    if (best == nullptr) {
        void* const data = std::malloc(size);
        if (data == nullptr) return nullptr;
        try {
            m_blocks.push_back({size, data, false});
        } catch (std::bad_alloc const&) {
            std::free(data);
            return nullptr;
        }
        best = &m_blocks.back();
    }
    best->taken = true;
    return best->data;
}

void PngMemory::give_back(void* data) {
    for (Block& block : m_blocks)
        if (block.data == data) block.taken = false;
}

std::string write_png(PictureFile const& file, std::span<std::uint8_t const> pixels, int width,
                      int height, PixelFormat format, PngCompression compression) {
    int const channels = format == PixelFormat::rgba ? 4 : 3;
    if (pixels.size() < static_cast<std::size_t>(width) * height * channels)
        return "picture data too short";
    if (compression == PngCompression::smallest)
        return write_smallest(file, smallest_form(pixels, width, height, format));
    StoredPicture const form = as_given(width, height, format);
    return write_streamed(file, form, k_fast_deflate, [&](int y) {
        return pixels.data() + static_cast<std::size_t>(y) * form.row_bytes;
    });
}

std::string write_screen_png(PictureFile const& file, Screen const& screen) {
    std::array<std::uint8_t, k_screen_width / 2> packed{};
    std::span<std::uint8_t const> const pixels = screen.pixels();
    RowSource const rows = [&](int y) {
        pack_pixel_pairs(pixels.data() + static_cast<std::size_t>(y) * k_screen_width,
                         packed.data(), packed.size());
        return packed.data();
    };
    StoredPicture form{k_screen_width, k_screen_height, PNG_COLOR_TYPE_PALETTE, 4};
    for (std::uint8_t const colour : screen.palette()) {
        Rgb const rgb = display_colour_rgb(colour);
        form.palette.push_back({rgb.red, rgb.green, rgb.blue});
    }
    return write_streamed(file, form, k_screen_deflate, rows);
}

std::string write_picture_png(PictureFile const& file, std::span<std::uint32_t const> words,
                              Size size) {
    if (words.size() < static_cast<std::size_t>(size.width) * size.height)
        return "picture data too short";
    // Converted a row at a time, into a row that stays in the cache for libpng to read.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width) * 3);
    RowSource const rows = [&](int y) {
        words_to_rgb(words.subspan(static_cast<std::size_t>(y) * size.width, size.width), rgb);
        return rgb.data();
    };
    return write_streamed(file, as_given(size.width, size.height, PixelFormat::rgb),
                          k_screen_deflate, rows);
}

std::string write_png(std::filesystem::path const& path, std::span<std::uint8_t const> pixels,
                      int width, int height, PixelFormat format, PngCompression compression) {
    return write_at_path(path, [&](PictureFile const& file) {
        return write_png(file, pixels, width, height, format, compression);
    });
}

std::string write_screen_png(std::filesystem::path const& path, Screen const& screen) {
    return write_at_path(path,
                         [&](PictureFile const& file) { return write_screen_png(file, screen); });
}

void words_to_rgb(std::span<std::uint32_t const> words, std::span<std::uint8_t> rgb) {
    std::size_t const count = std::min(words.size(), rgb.size() / 3);
    std::size_t done = words_to_rgb_shuffled(words.data(), count, rgb.data());
    // Two pixels at a time in one 8-byte store, whose last two bytes the next store overwrites;
    // the last pixels, as many bytes as they fill.
    for (; done + 3 <= count; done += 2) {
        std::uint64_t const two = rgb_of_word(words[done]) |
                                  static_cast<std::uint64_t>(rgb_of_word(words[done + 1])) << 24;
        std::memcpy(rgb.data() + 3 * done, &two, 8);
    }
    for (; done < count; ++done) {
        std::uint32_t const one = rgb_of_word(words[done]);
        std::memcpy(rgb.data() + 3 * done, &one, 3);
    }
}

}  // namespace runes
