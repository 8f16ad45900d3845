// Standard input and output as the text platform's streams on POSIX: one wait over the input and
// the signal pipe, whole writes, and every ending signal ending the game as it would (status
// 128+N), at once even while a write waits for a reader. Built by the POSIX entry file.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/signal_pipe.hpp"
#include "platform/text/text_platform.hpp"

namespace runes {

class PosixTextStreams final : public TextStreams {
public:
    PosixTextStreams();

    Outcome read(std::string& bytes, int timeout_ms) override;
    void write(std::string_view text) override;

private:
    void end_if_signalled();

    SignalPipe m_signals;
};

// Whether standard input, and standard output, are terminals: the automatic choice asks.
bool standard_input_is_terminal();
bool standard_output_is_terminal();

}  // namespace runes
