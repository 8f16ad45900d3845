// Puts PNG pictures of a square icon together into one Windows icon file (.ico), each picture
// kept as PNG, as Windows has read them since Vista. Run by the build on the icon maker's
// pictures: runes-make-ico OUTPUT.ico PICTURE.png...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tool_usage.hpp"

namespace {

constexpr runes::ToolUsage k_usage = {
    "runes-make-ico", "OUTPUT.ico PICTURE.png...",
    "Writes the square PNG pictures, each at most 256 pixels wide, into one Windows icon.\n"};

constexpr unsigned k_largest = 256;

struct Picture {
    std::vector<char> bytes;
    unsigned size;
};

std::uint32_t big_endian(std::vector<char> const& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A square PNG's bytes and width, read from its header; nullopt for anything else.
std::optional<Picture> read_picture(char const* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string const signature = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || std::string(bytes.begin(), bytes.begin() + 8) != signature ||
        std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR")
        return std::nullopt;
    std::uint32_t const width = big_endian(bytes, 16);
    if (width != big_endian(bytes, 20) || width == 0 || width > k_largest) return std::nullopt;
    return Picture{std::move(bytes), width};
}

void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The header, one directory entry a picture (256 written as 0), then the pictures.
std::string icon_file(std::vector<Picture> const& pictures) {
    std::string out;
    put16(out, 0);
    put16(out, 1);  // an icon, not a cursor
    put16(out, static_cast<unsigned>(pictures.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
    for (Picture const& picture : pictures) {
        out += static_cast<char>(picture.size % k_largest);
        out += static_cast<char>(picture.size % k_largest);
        out += '\0';  // no palette
        out += '\0';
        put16(out, 1);   // planes
        put16(out, 32);  // bits a pixel
        put32(out, static_cast<std::uint32_t>(picture.bytes.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(picture.bytes.size());
    }
    for (Picture const& picture : pictures)
        out.append(picture.bytes.begin(), picture.bytes.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::optional<int> const answered = runes::answer_help_or_option(k_usage, argc, argv))
        return *answered;
    if (argc < 3) return runes::refuse(k_usage, "wrong number of arguments");
    std::vector<Picture> pictures;
    for (int at = 2; at < argc; ++at) {
        std::optional<Picture> picture = read_picture(argv[at]);
        if (!picture)
            return runes::refuse(k_usage, runes::quote(argv[at]) +
                                              " is no square PNG picture of at most 256 pixels");
        pictures.push_back(std::move(*picture));
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << icon_file(pictures);
    if (!out.flush()) {
        std::fprintf(stderr, "runes-make-ico: cannot write %s\n", runes::quote(argv[1]).c_str());
        return runes::k_tool_failed;
    }
    return runes::k_tool_done;
}
