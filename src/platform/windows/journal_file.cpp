// Win32 files for the journal. With FILE_APPEND_DATA and without FILE_WRITE_DATA every write
// lands at the end of the file, as O_APPEND does on POSIX.
#include "platform/windows/journal_file.hpp"

#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

#include "platform/windows/file_names.hpp"
#include "platform/windows/wide_text.hpp"

namespace runes {
namespace {

constexpr DWORD k_share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The user the program runs as, in the text form of access lists; empty if unknown.
std::wstring user_sid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::wstring text;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    wchar_t* sid = nullptr;
    if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid))
        text = sid;
    LocalFree(sid);
    CloseHandle(token);
    return text;
}

// A new journal gets a protected access list that lets its user in and the system (as root is
// on POSIX, where the journal is made with mode 0600); without one it takes its folder's.
class OwnerOnly {
public:
    OwnerOnly() {
        std::wstring const user = user_sid();
        std::wstring const rules = L"D:P(A;;FA;;;" + user + L")(A;;FA;;;SY)";
        if (!user.empty() && ConvertStringSecurityDescriptorToSecurityDescriptorW(
                                 rules.c_str(), SDDL_REVISION_1, &m_descriptor, nullptr))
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
HANDLE open_journal(std::string const& path, DWORD access, DWORD disposition,
                    SECURITY_ATTRIBUTES* security) {
    if (std::string const unfit = unfit_name(path, NameUse::file); !unfit.empty())
        throw JournalFileError(unfit);
    HANDLE const file = CreateFileW(wide_from_utf8(path).c_str(), access, k_share_all, security,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw JournalFileError(last_error_message());
    if (GetFileType(file) == FILE_TYPE_CHAR) {
        CloseHandle(file);
        throw JournalFileError("it is a device, not a file");
    }
    return file;
}

}  // namespace

JournalFile::JournalFile(std::string const& path) {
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

JournalFileReader::JournalFileReader(std::string const& path)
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
