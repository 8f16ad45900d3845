// Each service is one of the Windows pieces beside it.
#include "platform/windows/windows_services.hpp"

#include "platform/windows/file_names.hpp"
#include "platform/windows/journal_file.hpp"
#include "platform/windows/standard_output.hpp"
#include "platform/windows/system_clock.hpp"

namespace runes {

Clock WindowsServices::clock(std::optional<TimeOfDay> fixed) const {
    return windows_clock(fixed);
}

std::size_t WindowsServices::output_width() const {
    return standard_output_width();
}

std::string WindowsServices::write_output(std::string_view text) {
    return write_standard_output(text);
}

std::unique_ptr<JournalAppender> WindowsServices::append_to_journal(std::string const& path) {
    return std::make_unique<JournalFile>(path);
}

std::unique_ptr<JournalReader> WindowsServices::read_journal(std::string const& path) {
    return std::make_unique<JournalFileReader>(path);
}

std::string WindowsServices::unfit_name(std::string const& name, NameUse use) const {
    return runes::unfit_name(name, use);
}

}  // namespace runes
