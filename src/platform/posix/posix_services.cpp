// Each service is one of the POSIX pieces beside it.
#include "platform/posix/posix_services.hpp"

#include "platform/posix/journal_file.hpp"
#include "platform/posix/standard_output.hpp"
#include "platform/posix/system_clock.hpp"

namespace runes {

Clock PosixServices::clock(std::optional<TimeOfDay> fixed) const {
    return system_clock(fixed);
}

std::size_t PosixServices::output_width() const {
    return standard_output_width();
}

std::string PosixServices::write_output(std::string_view text) {
    return write_standard_output(text);
}

std::unique_ptr<JournalAppender> PosixServices::append_to_journal(std::string const& path) {
    return std::make_unique<JournalFile>(path);
}

std::unique_ptr<JournalReader> PosixServices::read_journal(std::string const& path) {
    return std::make_unique<JournalFileReader>(path);
}

}  // namespace runes
