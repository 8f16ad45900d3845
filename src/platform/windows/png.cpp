// The encoder writes into a stream in memory; the caller puts the bytes into a file of its own
// making, so that the file's creation and replacement stay ours.
#include "platform/windows/png.hpp"

#include <initguid.h>
#include <windows.h>

#include <wincodec.h>

#include "display/screen.hpp"
#include "platform/windows/wide_text.hpp"

namespace runes {
namespace {

// A COM pointer released when it goes.
template <class Interface>
class Owned {
public:
    Owned() = default;
    ~Owned() {
        if (m_pointer != nullptr) m_pointer->Release();
    }
    Owned(Owned const&) = delete;
    Owned& operator=(Owned const&) = delete;
    Interface** out() { return &m_pointer; }
    Interface* operator->() const { return m_pointer; }
    Interface* get() const { return m_pointer; }

private:
    Interface* m_pointer = nullptr;
};

// One frame's layout in WIC's terms.
struct Frame {
    UINT width;
    UINT height;
    WICPixelFormatGUID format;
    UINT stride;
    std::span<BYTE> pixels;
    std::span<WICColor> palette;  // empty for RGB
};

std::string failure(char const* step, HRESULT result) {
    return std::string("the system's PNG encoder failed to ") + step + ": " +
           system_message(static_cast<unsigned long>(result));
}

HRESULT write_frame(IWICImagingFactory* factory, IWICBitmapEncoder* encoder, Frame const& frame) {
    Owned<IWICBitmapFrameEncode> encoded;
    Owned<IPropertyBag2> options;
    HRESULT result = encoder->CreateNewFrame(encoded.out(), options.out());
    if (SUCCEEDED(result)) result = encoded->Initialize(options.get());
    if (SUCCEEDED(result)) result = encoded->SetSize(frame.width, frame.height);
    WICPixelFormatGUID format = frame.format;
    if (SUCCEEDED(result)) result = encoded->SetPixelFormat(&format);
    // The encoder may offer another format; the picture must be written in the one asked.
    if (SUCCEEDED(result) && format != frame.format) result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (SUCCEEDED(result) && !frame.palette.empty()) {
        Owned<IWICPalette> palette;
        result = factory->CreatePalette(palette.out());
        if (SUCCEEDED(result))
            result = palette->InitializeCustom(frame.palette.data(),
                                               static_cast<UINT>(frame.palette.size()));
        if (SUCCEEDED(result)) result = encoded->SetPalette(palette.get());
    }
    if (SUCCEEDED(result))
        result = encoded->WritePixels(frame.height, frame.stride,
                                      static_cast<UINT>(frame.pixels.size()), frame.pixels.data());
    if (SUCCEEDED(result)) result = encoded->Commit();
    return result;
}

std::string copy_out(IStream* stream, std::vector<std::uint8_t>& png) {
    STATSTG status{};
    HRESULT result = stream->Stat(&status, STATFLAG_NONAME);
    if (FAILED(result)) return failure("measure the picture", result);
    png.resize(static_cast<std::size_t>(status.cbSize.QuadPart));
    LARGE_INTEGER const start{};
    ULONG got = 0;
    result = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(result)) result = stream->Read(png.data(), static_cast<ULONG>(png.size()), &got);
    if (FAILED(result)) return failure("hand over the picture", result);
    return got == png.size() ? std::string() : "the system's PNG encoder gave a short picture";
}

std::string encode(IWICImagingFactory* factory, Frame const& frame,
                   std::vector<std::uint8_t>& png) {
    Owned<IStream> stream;
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, stream.out());
    if (FAILED(result)) return failure("start", result);
    Owned<IWICBitmapEncoder> encoder;
    result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out());
    if (SUCCEEDED(result)) result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(result)) result = write_frame(factory, encoder.get(), frame);
    if (SUCCEEDED(result)) result = encoder->Commit();
    if (FAILED(result)) return failure("encode the picture", result);
    return copy_out(stream.get(), png);
}

}  // namespace

PngEncoder::PngEncoder() {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    m_com_started = SUCCEEDED(result);
    if (FAILED(result) && result != RPC_E_CHANGED_MODE) {
        m_failure = failure("start", result);
        return;
    }
    result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&m_factory));
    if (FAILED(result)) m_failure = failure("start", result);
}

PngEncoder::~PngEncoder() {
    if (m_factory != nullptr) m_factory->Release();
    if (m_com_started) CoUninitialize();
}

std::string PngEncoder::encode_screen(Screen const& screen, std::vector<std::uint8_t>& png) {
    if (m_factory == nullptr) return m_failure;
    // Two pixels a byte, the left one in the high half; the screen's own palette.
    std::vector<BYTE> packed(static_cast<std::size_t>(k_screen_width / 2) * k_screen_height);
    std::span<std::uint8_t const> const pixels = screen.pixels();
    for (std::size_t i = 0; i < packed.size(); ++i)
        packed[i] = static_cast<BYTE>(pixels[2 * i] << 4 | pixels[2 * i + 1]);
    std::vector<WICColor> palette;
    for (std::uint8_t const colour : screen.palette()) {
        Rgb const rgb = display_colour_rgb(colour);
        palette.push_back(0xFF000000u | rgb.red << 16 | rgb.green << 8 | rgb.blue);
    }
    return encode(m_factory,
                  {k_screen_width, k_screen_height, GUID_WICPixelFormat4bppIndexed,
                   k_screen_width / 2, packed, palette},
                  png);
}

std::string PngEncoder::encode_picture(std::span<std::uint32_t const> words, Size size,
                                       std::vector<std::uint8_t>& png) {
    if (m_factory == nullptr) return m_failure;
    if (words.size() < static_cast<std::size_t>(size.width) * size.height)
        return "picture data too short";
    // WIC's 24-bit format keeps blue first, as the words' bytes lie in memory.
    std::vector<BYTE> bgr(static_cast<std::size_t>(size.width) * size.height * 3);
    for (std::size_t i = 0; i < bgr.size() / 3; ++i) {
        bgr[3 * i] = static_cast<BYTE>(words[i]);
        bgr[3 * i + 1] = static_cast<BYTE>(words[i] >> 8);
        bgr[3 * i + 2] = static_cast<BYTE>(words[i] >> 16);
    }
    UINT const width = static_cast<UINT>(size.width);
    return encode(
        m_factory,
        {width, static_cast<UINT>(size.height), GUID_WICPixelFormat24bppBGR, width * 3, bgr, {}},
        png);
}

}  // namespace runes
