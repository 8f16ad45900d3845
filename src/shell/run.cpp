// The commands that print come first on the command line; then the options, the one clock of
// the run, the journal, and the game over the platform chosen.
#include "shell/run.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "platform/headless/headless.hpp"
#include "shell/cast.hpp"
#include "shell/journal.hpp"
#include "shell/play.hpp"
#include "shell/usage.hpp"

namespace runes {
namespace {

// The help or the version; a write that fails is a failure (status 1), as it is for cast.
int answer(std::string const& text, System& system) {
    std::string const failure = system.show(text);
    if (failure.empty()) return exit_code(ExitStatus::played);
    system.tell("cannot write to standard output: " + failure);
    return exit_code(ExitStatus::platform_failed);
}

// The keys of a headless run; a script on the command line is parsed whole, a file as it plays.
std::unique_ptr<KeySource> open_keys(Options const& options, System& system) {
    if (options.key_file) return system.open_key_file(*options.key_file);
    return std::make_unique<KeyList>(parse_key_script(options.key_script.value_or("")));
}

std::optional<SnapshotPicture> snapshot_picture(Options const& options) {
    if (!options.snapshot_size) return std::nullopt;
    return SnapshotPicture{*options.snapshot_size,
                           options.square_pixels ? PixelShape::square : PixelShape::tall};
}

std::unique_ptr<Platform> make_platform(Options const& options, std::unique_ptr<KeySource> keys,
                                        Clock clock, System& system) {
    if (options.platform != PlatformChoice::headless) return system.make_platform(options, clock);
    return std::make_unique<HeadlessPlatform>(
        std::move(keys), clock,
        options.snapshot_dir ? system.open_snapshot_folder(*options.snapshot_dir) : nullptr,
        snapshot_picture(options));
}

int play_with_journal(Options const& options, std::unique_ptr<KeySource> keys, System& system) {
    // The one clock of the run: every platform reads the time of day from it.
    Clock const clock = system.services().clock(options.clock);
    std::optional<JournalRecorder> journal;
    try {
        if (options.journal) journal.emplace(*options.journal, clock, system.services());
    } catch (JournalError const& error) {
        system.tell(error.what());
        return exit_code(ExitStatus::platform_failed);
    }
    GameEnd const end = play([&] { return make_platform(options, std::move(keys), clock, system); },
                             journal ? &*journal : nullptr);
    if (!end.message.empty()) system.tell(end.message);
    int status = end.status;
    // A lost journal line never stopped the game; it is told once, at the end.
    if (journal && !journal->failure_message().empty()) {
        system.tell(journal->failure_message());
        if (status == exit_code(ExitStatus::played))
            status = exit_code(ExitStatus::platform_failed);
    }
    return status;
}

}  // namespace

int run(std::span<char const* const> arguments, System& system) {
    std::string_view const command = arguments.empty() ? "" : arguments[0];
    if (command == "cast") return run_cast(arguments.subspan(1), system.services());
    if (command == "journal") return run_journal(arguments.subspan(1), system.services());
    Options options;
    std::unique_ptr<KeySource> keys;  // the headless script, checked before anything is drawn
    try {
        options = parse_options(arguments);
        if (options.help) return answer(usage_text(), system);
        if (options.version) return answer(std::string("runes ") + RUNES_VERSION + "\n", system);
        if (options.platform == PlatformChoice::headless) keys = open_keys(options, system);
    } catch (UsageError const& error) {
        system.tell(error.what());
        return exit_code(ExitStatus::usage_error);
    } catch (KeyScriptError const& error) {
        system.tell(error.what());
        return exit_code(ExitStatus::usage_error);
    }
    return play_with_journal(options, std::move(keys), system);
}

}  // namespace runes
