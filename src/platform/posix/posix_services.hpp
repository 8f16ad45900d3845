// The system services of a POSIX system: the local clock, standard output and the journal's
// files. Built by the POSIX entry file for the commands and the journal.
#pragma once

#include "display/system_services.hpp"

namespace runes {

class PosixServices final : public SystemServices {
public:
    Clock clock(std::optional<TimeOfDay> fixed) const override;
    std::size_t output_width() const override;
    std::string write_output(std::string_view text) override;
    std::unique_ptr<JournalAppender> append_to_journal(std::filesystem::path const& path) override;
    std::unique_ptr<JournalReader> read_journal(std::filesystem::path const& path) override;
};

}  // namespace runes
