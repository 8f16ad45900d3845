// A handle read with ReadFile; a file on disk moves back for its second reading.
#include "platform/windows/key_file.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

class HandleBytes final : public KeyFileBytes {
public:
    // Takes the handle; standard input stays open.
    HandleBytes(HANDLE handle, bool owned) : m_handle(handle), m_owned(owned) {
        if (GetFileType(handle) == FILE_TYPE_DISK) {
            LARGE_INTEGER const here{};
            m_seekable = SetFilePointerEx(handle, here, &m_start, FILE_CURRENT) != 0;
        }
    }
    ~HandleBytes() override {
        if (m_owned) CloseHandle(m_handle);
    }
    HandleBytes(HandleBytes const&) = delete;
    HandleBytes& operator=(HandleBytes const&) = delete;

    std::size_t read(std::span<char> buffer) override {
        DWORD got = 0;
        if (ReadFile(m_handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return got;
        // A pipe whose writer has gone has simply ended.
        if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
        throw KeyFileError(last_error_message());
    }
    bool can_read_twice() const override { return m_seekable; }
    void start_again() override {
        if (!SetFilePointerEx(m_handle, m_start, nullptr, FILE_BEGIN))
            throw KeyFileError(last_error_message());
    }

private:
    HANDLE m_handle;
    bool m_owned;
    bool m_seekable = false;
    LARGE_INTEGER m_start{};
};

}  // namespace

std::unique_ptr<KeyFile> open_key_file(std::string const& name) {
    if (is_standard_input(name)) {
        HANDLE const input = GetStdHandle(STD_INPUT_HANDLE);
        if (input == nullptr || input == INVALID_HANDLE_VALUE)
            throw KeyScriptError("cannot read standard input: there is none");
        return std::make_unique<KeyFile>(name, std::make_unique<HandleBytes>(input, false));
    }
    std::wstring const path = wide_from_utf8(name);
    DWORD const attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw KeyScriptError("cannot read " + key_file_description(name) + ": it is a folder");
    HANDLE const file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw KeyScriptError("cannot open key file " + quote(name) + ": " + last_error_message());
    return std::make_unique<KeyFile>(name, std::make_unique<HandleBytes>(file, true));
}

}  // namespace runes
