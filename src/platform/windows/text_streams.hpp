// Standard input and output as the text platform's streams on Windows: where standard input is
// the console, its own line editing and echo (each line read as UTF-16 and handed on as UTF-8);
// a pipe or a file read as it comes; the output written byte for byte, as on Linux. Built by the
// Windows entry file for --text.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/text_platform.hpp"

namespace runes {

class WindowsTextStreams final : public TextStreams {
public:
    WindowsTextStreams();

    Outcome read(std::string& bytes, int timeout_ms) override;
    void write(std::string_view text) override;

private:
    Outcome read_console(std::string& bytes, int timeout_ms);
    Outcome read_pipe_or_file(std::string& bytes, int timeout_ms);

    void* m_input;
    void* m_output;
    bool m_console;
};

}  // namespace runes
