#include "term/oneshot.h"

#include <chrono>

#include "core/json.h"
#include "core/utf8.h"
#include "plat/launch.h"
#include "plat/loopback.h"
#include "plat/paths.h"
#include "term/relay.h"

namespace term {

namespace {

constexpr auto kConnectTimeout = std::chrono::milliseconds(500);
constexpr auto kReplyTimeout = std::chrono::seconds(10);
// A whole hook JSON is read; this only keeps a runaway input from filling memory.
constexpr std::size_t kHookInputLimit = 64 * 1024 * 1024;

bool is_valid_utf8(std::string_view text) { return core::valid_utf8(text) == text; }

std::optional<std::string> valid_env(const ModeIo& io, std::string_view name) {
    auto value = io.env(name);
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

std::string note_hint(const std::string& exe) {
    std::string q = "\"" + exe + "\"";
    return "This terminal pane is in tessaloo, which has a small notepad for this pane. You can read and edit it "
           "from the shell: `" + q + " note read` prints it; `" + q + " note write \"text\"` replaces it; `" + q +
           " note append \"text\"` adds to it; `" + q + " note clear` empties it (for longer text pipe it in: "
           "`... note write -`). Plain text only. Use it for short notes the user can see next to this session, "
           "and read it when the user mentions their note.";
}

}  // namespace

std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

ModeIo process_io() {
    ModeIo io;
    io.env = [](std::string_view name) { return plat::env(name); };
    io.read_input = [](std::size_t limit) -> std::optional<std::string> {
        std::string bytes;
        char buffer[65536];
        while (bytes.size() < limit) {
            auto got = plat::read_std_input(buffer, std::min(sizeof buffer, limit - bytes.size()));
            if (!got) return std::nullopt;
            if (*got == 0) break;
            bytes.append(buffer, *got);
        }
        return bytes;
    };
    io.write_output = [](std::string_view text) { (void)plat::write_std(plat::StdStream::Output, text); };
    io.write_error = [](std::string_view text) { (void)plat::write_std(plat::StdStream::Error, text); };
    io.program_path = plat::program_path();
    return io;
}

void relay_hook(const ModeIo& io) {
    auto pane = valid_env(io, "TESSALOO_PANE");
    auto port_text = valid_env(io, "TESSALOO_PORT");
    auto token = valid_env(io, "TESSALOO_TOKEN");
    if (!pane || !port_text || !token) return;

    std::string hook = io.read_input(kHookInputLimit).value_or("");
    if (!is_valid_utf8(hook)) hook.clear();

    if (hook.find("\"SessionStart\"") != std::string::npos && valid_env(io, "TESSALOO_NOTE_PORT") &&
        !io.program_path.empty()) {
        core::Json specific = core::Json::object();
        specific.set("hookEventName", core::Json::string("SessionStart"));
        specific.set("additionalContext", core::Json::string(note_hint(io.program_path)));
        core::Json answer = core::Json::object();
        answer.set("hookSpecificOutput", std::move(specific));
        std::string line = core::json_to_text(answer);
        for (char& c : line)
            if (c == '\n') c = ' ';
        io.write_output(line + "\n");
    }

    auto port = parse_unsigned(*port_text, 65535);
    if (!port) return;
    auto connection = plat::connect_loopback(static_cast<std::uint16_t>(*port), kConnectTimeout);
    if (!connection) return;
    connection->write_all(*token + "\n" + *pane + "\n\n" + hook);
    connection->close();
}

int note_command(const std::vector<std::string>& args, const ModeIo& io) {
    auto fail = [&](std::string_view message) {
        io.write_error("tessaloo note: " + std::string(message) + "\n");
        return 1;
    };
    static constexpr std::string_view kUsage =
        "usage: tessaloo note read | write [\"text\"|-] | append [\"text\"|-] | clear";

    if (args.empty()) return fail(kUsage);
    const std::string& operation = args[0];
    bool takes_text = operation == "write" || operation == "append";
    if (!takes_text && operation != "read" && operation != "clear") return fail(kUsage);
    if (!takes_text && args.size() > 1) return fail(kUsage);
    if (takes_text && args.size() > 2) return fail("give the text as one quoted argument, or '-' to read stdin");
    bool from_input = takes_text && (args.size() == 1 || args[1] == "-");

    auto pane_text = valid_env(io, "TESSALOO_PANE");
    auto port_text = valid_env(io, "TESSALOO_NOTE_PORT");
    auto token = valid_env(io, "TESSALOO_TOKEN");
    auto pane = pane_text ? parse_unsigned(*pane_text, UINT64_MAX) : std::nullopt;
    auto port = port_text ? parse_unsigned(*port_text, 65535) : std::nullopt;
    if (!pane || !port || !token)
        return fail("not running inside a tessaloo pane (TESSALOO_PANE / TESSALOO_NOTE_PORT / TESSALOO_TOKEN missing)");

    std::string text;
    if (from_input) {
        auto input = io.read_input(kNoteTextLimit + 1);
        if (!input) return fail("cannot read stdin");
        if (!is_valid_utf8(*input)) return fail("stdin is not valid UTF-8");
        text = std::move(*input);
    } else if (takes_text) {
        text = args[1];
    }
    if (text.size() > kNoteTextLimit) return fail("text is larger than " + std::to_string(kNoteTextLimit) + " bytes");

    auto connection = plat::connect_loopback(static_cast<std::uint16_t>(*port), kConnectTimeout);
    if (!connection) return fail("tessaloo is not reachable (is the window still running?)");
    connection->set_receive_timeout(kReplyTimeout);
    std::string request = *token + "\n" + std::to_string(*pane) + "\n" + operation + "\n" + text;
    if (!connection->write_all(request) || !connection->shutdown_send()) return fail("connection to tessaloo failed");
    auto reply = connection->read_to_end(kNoteTextLimit + 4096);
    if (!reply) return fail("connection to tessaloo failed");
    connection->close();

    std::string decoded = core::valid_utf8(*reply);
    auto end = decoded.find('\n');
    if (end == std::string::npos) return fail("unexpected reply from tessaloo");
    std::string_view status(decoded.data(), end);
    std::string_view body(decoded.data() + end + 1, decoded.size() - end - 1);
    if (status == "err") return fail(body);
    if (status != "ok") return fail("unexpected reply from tessaloo");
    if (operation == "read") io.write_output(body);
    return 0;
}

}  // namespace term
