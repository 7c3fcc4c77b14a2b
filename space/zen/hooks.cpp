#include "space/zen/hooks.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/text.h"
#include "core/toml.h"
#include "core/utf8.h"
#include "plat/autostart.h"
#include "plat/paths.h"
#include "space/agents/settingsfiles.h"

namespace zen {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kJsonBackup = "json.tessaloo-bak";
constexpr std::string_view kTomlBackup = "toml.tessaloo-bak";

// The hook events the program listens to, with the word its relay sends.
struct HookEvent {
    std::string_view member;
    std::string_view word;
};
// A Notification is the agent asking for a permission or an answer.
constexpr HookEvent kHookEvents[] = {{"Stop", "idle"}, {"UserPromptSubmit", "busy"}, {"Notification", "needs"}};

std::optional<std::string> set_variable(std::string_view name) {
    auto value = plat::env(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

std::optional<std::string> home_folder() {
    if (auto home = set_variable("USERPROFILE")) return home;
    return set_variable("HOME");
}

bool is_windows_program(std::string_view path) { return core::ascii_lower(path).ends_with(".exe"); }

// Both spellings the shell has had, so an entry of either is found and removed.
bool names_our_shell(std::string_view text) {
    return text.find("tessaloo-shell") != std::string_view::npos ||
           text.find("tessaloo_shell") != std::string_view::npos;
}

bool is_our_hook(const core::Json& hook) {
    const core::Json* command = hook.get("command");
    if (!command || !command->as_string()) return false;
    const std::string& text = *command->as_string();
    return names_our_shell(text) && text.find(" notify ") != std::string::npos;
}

// What became of one file; an empty text means it was written or needed nothing.
struct FileRead {
    std::string text;
    bool exists = false;
};

std::expected<FileRead, std::string> read_settings_text(const std::string& path) {
    auto bytes = core::read_file(path);
    if (!bytes) {
        if (bytes.error().missing) return FileRead{};
        return std::unexpected("it cannot be read (" + bytes.error().message + ")");
    }
    if (!core::is_utf8(*bytes)) return std::unexpected(std::string("it is not UTF-8 text"));
    return FileRead{std::move(*bytes), true};
}

// The backup sits beside the file, its extension replaced by `backup_extension`.
std::string backup_path(const std::string& path, std::string_view backup_extension) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + "." + std::string(backup_extension);
    return path.substr(0, dot + 1) + std::string(backup_extension);
}

// Writes `new_text` only when it differs; an existing file is first copied to
// its backup, and when that copy fails the file is not touched.
std::expected<void, std::string> write_if_changed(const std::string& path, const FileRead& old, const std::string& new_text,
                                                  std::string_view backup_extension) {
    if (old.exists && old.text == new_text) return {};
    if (!old.exists && new_text.empty()) return {};
    if (old.exists) {
        if (auto copied = core::write_file_atomic(backup_path(path, backup_extension), old.text); !copied)
            return std::unexpected("its backup copy could not be made (" + copied.error() + ")");
    }
    if (auto written = core::write_file_atomic(path, new_text); !written)
        return std::unexpected("it could not be written (" + written.error() + ")");
    return {};
}

core::Json hook_entry(std::string_view shell, std::string_view word) {
    core::Json hook = core::Json::object();
    hook.set("type", core::Json::string("command"));
    hook.set("command", core::Json::string(claude_hook_command(shell, word)));
    core::Json group = core::Json::object();
    group.set("hooks", core::Json::array({std::move(hook)}));
    return group;
}

// The program's hooks taken out of a copy of a settings value; emptied (or
// already empty) groups and events go too, the `hooks` object stays.
core::Json strip_hook_entries(core::Json value) {
    core::Json* hooks = value.get("hooks");
    if (!hooks || !hooks->is_object()) return value;
    core::JsonObject& events = *hooks->as_object();
    for (core::JsonMember& event : events) {
        core::JsonArray* groups = event.value.as_array();
        if (!groups) continue;
        for (core::Json& group : *groups) {
            core::JsonArray* inner = group.is_object() && group.get("hooks") ? group.get("hooks")->as_array() : nullptr;
            if (!inner) continue;
            core::erase_if(*inner, [](const core::Json& hook) { return hook.is_object() && is_our_hook(hook); });
        }
        core::erase_if(*groups, [](const core::Json& group) {
            const core::Json* inner = group.is_object() ? group.get("hooks") : nullptr;
            return inner && inner->as_array() && inner->as_array()->empty();
        });
    }
    core::erase_if(events, [](const core::JsonMember& event) {
        return event.value.as_array() && event.value.as_array()->empty();
    });
    return value;
}

std::expected<void, std::string> update_claude_file(const std::string& path, std::string_view shell, bool install) {
    auto read = read_settings_text(path);
    if (!read) return std::unexpected(read.error());
    const bool has_content = !core::trim(read->text).empty();
    core::Json parsed = core::Json::object();
    if (has_content) {
        auto value = core::json_parse(read->text);
        if (!value) return std::unexpected(std::string("it is not valid JSON"));
        parsed = std::move(*value);
    }
    core::Json updated = strip_hook_entries(parsed);
    if (install) {
        if (!updated.is_object()) return std::unexpected(std::string("its top level is not an object"));
        core::Json* hooks = core::json_entry_or_insert(updated, "hooks", core::Json::object());
        if (!hooks || !hooks->is_object()) return std::unexpected(std::string("its \"hooks\" member is not an object"));
        for (const HookEvent& event : kHookEvents) {
            core::Json* groups = core::json_entry_or_insert(*hooks, event.member, core::Json::array());
            if (!groups || !groups->is_array())
                return std::unexpected("its \"" + std::string(event.member) + "\" member is not a list");
            groups->push(hook_entry(shell, event.word));
        }
    }
    if (core::json_equals(updated, parsed)) return {};
    if (!has_content && !install) return {};
    std::string text;
    core::json_write_value(updated, 0, text);
    text += '\n';
    return write_if_changed(path, *read, text, kJsonBackup);
}

// TOML's lexical state at a line's end: inside a multi-line string or not.
enum class OpenString { None, Basic, Literal };
struct TomlScan {
    int depth = 0;
    OpenString open = OpenString::None;
};

// Brackets of `text` outside strings and comments, starting in `open`.
TomlScan scan_toml(std::string_view text, OpenString open) {
    TomlScan scan{0, open};
    std::size_t i = 0;
    while (i < text.size()) {
        if (scan.open == OpenString::Basic) {
            if (text[i] == '\\') i += 2;
            else if (text.substr(i, 3) == "\"\"\"") scan.open = OpenString::None, i += 3;
            else ++i;
            continue;
        }
        if (scan.open == OpenString::Literal) {
            const std::size_t end = text.find("'''", i);
            if (end == std::string_view::npos) return scan;
            scan.open = OpenString::None;
            i = end + 3;
            continue;
        }
        const char c = text[i];
        if (c == '#') {
            const std::size_t feed = text.find('\n', i);
            if (feed == std::string_view::npos) return scan;
            i = feed + 1;
        } else if (c == '"' && text.substr(i, 3) == "\"\"\"") {
            scan.open = OpenString::Basic;
            i += 3;
        } else if (c == '\'' && text.substr(i, 3) == "'''") {
            scan.open = OpenString::Literal;
            i += 3;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (c == '\'') {
            const std::size_t end = text.find('\'', i + 1);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            if (c == '[') ++scan.depth;
            if (c == ']') --scan.depth;
            ++i;
        }
    }
    return scan;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) feed = text.size();
        std::string line(text.substr(start, feed - start));
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(std::move(line));
        start = feed + 1;
    }
    return lines;
}

// Where the top-level notify stands, and where a new one would go.
struct NotifyPlace {
    std::optional<std::pair<std::size_t, std::size_t>> range;  // first and last line
    std::string value;                                          // text after the first "="
    std::size_t insert_at = 0;                                  // the first table header, else the end
};

NotifyPlace find_notify(const std::vector<std::string>& lines) {
    NotifyPlace place;
    place.insert_at = lines.size();
    OpenString open = OpenString::None;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines inside a multi-line string belong to the value before them.
        if (open != OpenString::None) {
            open = scan_toml(lines[i], open).open;
            continue;
        }
        const std::string_view line = lines[i];
        if (core::trim_start(line).starts_with('[')) {
            place.insert_at = i;
            return place;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            open = scan_toml(line, open).open;
            continue;
        }
        const std::string_view key = core::trim(line.substr(0, equals));
        std::string value(line.substr(equals + 1));
        TomlScan scan = scan_toml(value, OpenString::None);
        int depth = scan.depth;
        open = scan.open;
        std::size_t last = i;
        while ((depth > 0 || open != OpenString::None) && last + 1 < lines.size()) {
            ++last;
            if (key == "notify") value += "\n" + lines[last];
            scan = scan_toml(lines[last], open);
            depth += scan.depth;
            open = scan.open;
        }
        if (key == "notify") {
            place.range = {i, last};
            place.value = std::move(value);
            return place;
        }
        i = last;
    }
    return place;
}

void append_code_point(std::string& out, std::string_view hex) {
    if (hex.size() != 4) return;
    std::uint32_t code = 0;
    for (char c : hex) {
        code <<= 4;
        if (c >= '0' && c <= '9') code |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') code |= static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') code |= static_cast<std::uint32_t>(c - 'A' + 10);
        else return;
    }
    if (code >= 0xD800 && code <= 0xDFFF) return;
    core::append_utf8(out, code);
}

std::vector<std::string> notify_items(std::string_view value) {
    std::vector<std::string> items;
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        if (c == '"') {
            std::string item;
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] != '\\' || i + 1 >= value.size()) {
                    item += value[i];
                    continue;
                }
                const char escaped = value[++i];
                if (escaped == 'n') item += '\n';
                else if (escaped == 't') item += '\t';
                else if (escaped == 'u') {
                    append_code_point(item, value.substr(i + 1, 4));
                    i = std::min(value.size() - 1, i + 4);
                } else item += escaped;
            }
            items.push_back(std::move(item));
            ++i;
        } else if (c == '\'') {
            const std::size_t end = value.find('\'', i + 1);
            items.emplace_back(value.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
            i = end == std::string_view::npos ? value.size() : end + 1;
        } else if (c == '#') {
            const std::size_t feed = value.find('\n', i);
            i = feed == std::string_view::npos ? value.size() : feed + 1;
        } else {
            ++i;
        }
    }
    return items;
}

std::vector<std::string> our_notify_command(std::string_view shell, const std::optional<std::vector<std::string>>& then) {
    std::string program(shell);
    if (is_windows_program(shell)) std::ranges::replace(program, '/', '\\');
    std::vector<std::string> items = {program, "notify", "--event", "idle"};
    if (then) {
        items.push_back("--then");
        items.insert(items.end(), then->begin(), then->end());
    }
    return items;
}

std::expected<void, std::string> update_codex_file(const std::string& path, std::string_view shell, bool install) {
    std::error_code error;
    if (install && !fs::is_directory(core::path_from_utf8(path).parent_path(), error)) return {};
    auto read = read_settings_text(path);
    if (!read) return std::unexpected(read.error());
    std::vector<std::string> lines = split_lines(read->text);
    const NotifyPlace place = find_notify(lines);

    std::optional<std::vector<std::string>> previous;
    bool ours = false;
    if (place.range) {
        std::vector<std::string> found = notify_items(place.value);
        ours = notify_is_ours(found);
        if (!ours) {
            previous = found;
        } else if (auto then = std::ranges::find(found, "--then"); then != found.end()) {
            previous = std::vector<std::string>(then + 1, found.end());
        }
    }
    std::optional<std::string> line;
    if (install) line = format_notify_line(our_notify_command(shell, previous));
    else if (!ours) return {};
    else if (previous) line = format_notify_line(*previous);

    if (place.range) {
        const auto first = lines.begin() + static_cast<std::ptrdiff_t>(place.range->first);
        lines.erase(first, lines.begin() + static_cast<std::ptrdiff_t>(place.range->second) + 1);
        if (line) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.range->first), *line);
    } else if (line) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.insert_at), *line);
    }
    std::string text;
    for (const std::string& each : lines) text += each + "\n";
    return write_if_changed(path, *read, text, kTomlBackup);
}

std::string problem_line(bool install, const std::string& path, const std::string& reason) {
    return std::string(install ? "The hooks were not installed in " : "The hooks were not removed from ") + path + ": " +
           reason;
}

}  // namespace

std::string shell_quote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string claude_hook_command(std::string_view shell, std::string_view event) {
    const std::string program =
        is_windows_program(shell) ? "\"" + std::string(shell) + "\"" : shell_quote(shell);
    return program + " notify --event " + std::string(event);
}

bool notify_is_ours(const std::vector<std::string>& items) {
    if (items.size() < 2 || items[1] != "notify") return false;
    std::string program = core::ascii_lower(items[0]);
    std::ranges::replace(program, '\\', '/');
    if (program.ends_with(".exe")) program.resize(program.size() - 4);
    return program.ends_with("tessaloo-shell") || program.ends_with("tessaloo_shell");
}

std::string format_notify_line(const std::vector<std::string>& items) {
    std::string line = "notify = [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) line += ", ";
        line += core::toml_quote(items[i]);
    }
    return line + "]";
}

std::optional<std::string> shell_exe_path() {
    std::string gui = plat::program_path();
    if (gui.empty()) return std::nullopt;
    std::ranges::replace(gui, '\\', '/');
    const std::size_t slash = gui.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : gui.substr(0, slash + 1);
    return folder + "tessaloo_shell" + (is_windows_program(gui) ? ".exe" : "");
}

std::optional<HookPlaces> hook_places() {
    auto shell = shell_exe_path();
    if (!shell) return std::nullopt;
    HookPlaces places;
    places.shell = *shell;
    places.claude_files = agents::agent_settings_files();
    const std::optional<std::string> home = home_folder();
    std::error_code error;
    if (home && fs::is_directory(core::path_from_utf8(*home) / ".claude", error))
        places.claude_files.push_back(core::path_to_utf8(core::path_from_utf8(*home) / ".claude" / "settings.json"));
    std::ranges::sort(places.claude_files);
    places.claude_files.erase(std::unique(places.claude_files.begin(), places.claude_files.end()),
                              places.claude_files.end());
    if (auto codex = set_variable("CODEX_HOME"))
        places.codex_config = core::path_to_utf8(core::path_from_utf8(*codex) / "config.toml");
    else if (home)
        places.codex_config = core::path_to_utf8(core::path_from_utf8(*home) / ".codex" / "config.toml");
    return places;
}

HookProblems strip_agent_hooks_at(const HookPlaces& places, bool install) {
    // A switch turned off and on again starts two runs: they take turns.
    static std::mutex one_run_at_a_time;
    std::lock_guard lock(one_run_at_a_time);
    HookProblems problems;
    for (const std::string& file : places.claude_files)
        if (auto done = update_claude_file(file, places.shell, install); !done)
            problems.push_back(problem_line(install, file, done.error()));
    if (places.codex_config)
        if (auto done = update_codex_file(*places.codex_config, places.shell, install); !done)
            problems.push_back(problem_line(install, *places.codex_config, done.error()));
    return problems;
}

HookProblems strip_agent_hooks(bool install) {
    const std::optional<HookPlaces> places = hook_places();
    if (!places) return {};
    return strip_agent_hooks_at(*places, install);
}

void zen_cleanup(bool autostart) { plat::set_autostart(autostart); }

}  // namespace zen
