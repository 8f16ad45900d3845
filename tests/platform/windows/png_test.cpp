// The system's PNG encoder: the screen as a 4-bit palette picture and scaled pictures as 24-bit
// RGB, each decoded back (by the system's decoder) to exactly the pixels given.
#include <gtest/gtest.h>

#include <windows.h>

#include <wincodec.h>

#include <cstdint>
#include <vector>

#include "display/drawing.hpp"
#include "display/picture_scaler.hpp"
#include "display/screen.hpp"
#include "platform/windows/png.hpp"

namespace runes {
namespace {

// The picture's pixels as 0xAARRGGBB words, through the system's own decoder.
std::vector<std::uint32_t> decode(std::vector<std::uint8_t> const& png, Size& size) {
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    std::vector<std::uint32_t> words;
    HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(&factory));
    if (SUCCEEDED(result)) result = factory->CreateStream(&stream);
    if (SUCCEEDED(result))
        result = stream->InitializeFromMemory(const_cast<BYTE*>(png.data()),
                                              static_cast<DWORD>(png.size()));
    if (SUCCEEDED(result))
        result = factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                  &decoder);
    if (SUCCEEDED(result)) result = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(result)) result = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(result))
        result = converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                       nullptr, 0, WICBitmapPaletteTypeCustom);
    UINT width = 0, height = 0;
    if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
    if (SUCCEEDED(result)) {
        words.resize(static_cast<std::size_t>(width) * height);
        result = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(words.size() * 4),
                                       reinterpret_cast<BYTE*>(words.data()));
    }
    for (IUnknown* object :
         std::initializer_list<IUnknown*>{converter, frame, decoder, stream, factory})
        if (object != nullptr) object->Release();
    size = {static_cast<int>(width), static_cast<int>(height)};
    if (FAILED(result)) words.clear();
    return words;
}

Screen drawn_screen() {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    screen.locate(3, 10);
    screen.print_text("RUNE ORVEX");
    draw_line(screen, {465, 50}, {555, 162}, 14, LineKind::box);
    draw_line(screen, {0, 349}, {639, 0}, 11);
    return screen;
}

TEST(WindowsPng, TheScreenIsAFourBitPalettePictureOfItsOwnColours) {
    Screen const screen = drawn_screen();
    PngEncoder encoder;
    std::vector<std::uint8_t> png;
    ASSERT_EQ(encoder.encode_screen(screen, png), "");
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[24], 4) << "bit depth";
    EXPECT_EQ(png[25], 3) << "colour type: palette";
    Size size{};
    std::vector<std::uint32_t> const pixels = decode(png, size);
    ASSERT_EQ(size, (Size{k_screen_width, k_screen_height}));
    std::size_t differing = 0;
    for (int y = 0; y < k_screen_height; ++y)
        for (int x = 0; x < k_screen_width; ++x) {
            Rgb const rgb = screen.displayed_colour({x, y});
            std::uint32_t const word = 0xFF000000u | rgb.red << 16 | rgb.green << 8 | rgb.blue;
            differing += pixels[static_cast<std::size_t>(y) * k_screen_width + x] != word;
        }
    EXPECT_EQ(differing, 0u);
}

TEST(WindowsPng, AScaledPictureIsTwentyFourBitRgbOfItsOwnPixels) {
    Size const size{1003, 777};  // odd sizes blend colours the palette does not have
    PictureScaler scaler(size, PixelShape::tall);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(size.width) * size.height);
    scaler.draw(drawn_screen(), words, size.width);
    PngEncoder encoder;
    std::vector<std::uint8_t> png;
    ASSERT_EQ(encoder.encode_picture(words, size, png), "");
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 2) << "colour type: RGB";
    Size decoded_size{};
    std::vector<std::uint32_t> const decoded = decode(png, decoded_size);
    ASSERT_EQ(decoded_size, size);
    EXPECT_TRUE(decoded == words);
    EXPECT_NE(encoder.encode_picture(std::span(words).first(10), size, png), "");
}

}  // namespace
}  // namespace runes
