// What each program carries: the Algiz icon at the sizes Windows asks for, the manifest, and a
// version resource with the project's version.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/wide_text.hpp"
#include "programs.hpp"

namespace runes {
namespace {

std::wstring version_of(std::wstring const& program) {
    DWORD const size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    std::vector<unsigned char> info(size);
    wchar_t* text = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(program.c_str(), 0, size, info.data()) ||
        !VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                        reinterpret_cast<void**>(&text), &length))
        return {};
    return text;
}

TEST(ProgramResources, EachProgramCarriesItsIconManifestAndVersion) {
    ASSERT_EQ(programs().size(), 2u) << "RUNES_PROGRAMS names runes.exe and runes.com";
    for (std::string const& program : programs()) {
        std::wstring const path = wide_from_utf8(program);
        HMODULE const module = LoadLibraryExW(
            path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << program;
        for (int const size : {16, 32, 48, 256}) {
            HICON const icon = static_cast<HICON>(
                LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
            ICONINFO info{};
            BITMAP colours{};
            ASSERT_TRUE(icon != nullptr && GetIconInfo(icon, &info)) << program << " " << size;
            GetObjectW(info.hbmColor, sizeof colours, &colours);
            EXPECT_EQ(colours.bmWidth, size) << program;
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
        EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr) << program;
        FreeLibrary(module);
        EXPECT_EQ(version_of(path), wide_from_utf8(RUNES_VERSION)) << program;
    }
}

}  // namespace
}  // namespace runes
