// Win32 files for the journal. With FILE_APPEND_DATA and without FILE_WRITE_DATA every write
// lands at the end of the file, as O_APPEND does on POSIX.
#include "platform/windows/journal_file.hpp"

#include <windows.h>

#include <sddl.h>

#include "platform/windows/device_names.hpp"
#include "platform/windows/wide_text.hpp"

namespace runes {
namespace {

constexpr DWORD k_share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A new journal gets a protected access list that lets its owner alone in, as mode 0600 does.
class OwnerOnly {
public:
    OwnerOnly() {
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &m_descriptor, nullptr))
            m_attributes.lpSecurityDescriptor = m_descriptor;
    }
    ~OwnerOnly() { LocalFree(m_descriptor); }
    OwnerOnly(OwnerOnly const&) = delete;
    OwnerOnly& operator=(OwnerOnly const&) = delete;
    SECURITY_ATTRIBUTES* attributes() { return &m_attributes; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// A file, not a device: a console, a port or the null device would take the lines and keep none.
HANDLE open_journal(std::filesystem::path const& path, DWORD access, DWORD disposition,
                    SECURITY_ATTRIBUTES* security) {
    if (names_a_device(path)) throw JournalFileError("it is a device name, not a file");
    HANDLE const file = CreateFileW(path.c_str(), access, k_share_all, security, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw JournalFileError(last_error_message());
    if (GetFileType(file) == FILE_TYPE_CHAR) {
        CloseHandle(file);
        throw JournalFileError("it is a device, not a file");
    }
    return file;
}

}  // namespace

JournalFile::JournalFile(std::filesystem::path const& path) {
    OwnerOnly owner_only;
    m_file =
        open_journal(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, owner_only.attributes());
}

JournalFile::~JournalFile() {
    CloseHandle(m_file);
}

bool JournalFile::append_line(std::string_view line) {
    if (!m_failure.empty()) return false;
    DWORD written = 0;
    if (!WriteFile(m_file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
        m_failure = last_error_message();
    else if (written != line.size())
        m_failure = "the line was written only in part (is the disk full?)";
    return m_failure.empty();
}

JournalFileReader::JournalFileReader(std::filesystem::path const& path)
    : m_file(open_journal(path, GENERIC_READ, OPEN_EXISTING, nullptr)) {}

JournalFileReader::~JournalFileReader() {
    CloseHandle(m_file);
}

std::size_t JournalFileReader::read(std::span<char> buffer) {
    DWORD got = 0;
    DWORD const wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1 << 30));
    if (ReadFile(m_file, buffer.data(), wanted, &got, nullptr)) return got;
    // A pipe whose writer has gone has simply ended.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    throw JournalFileError(last_error_message());
}

}  // namespace runes
