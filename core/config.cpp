#include "core/config.h"

#include <cstdio>

#include "core/file.h"
#include "core/path.h"
#include "core/text.h"
#include "core/toml.h"
#include "core/utf8.h"

namespace core {

// Every setting, documented; written as config.toml when there is none.
const std::string_view kDefaultConfigText = R"toml(# tessaloo config. Restart after editing.
settings = 2  # the settings' version: leave it
theme = "light"  # "light" (default), "dark" or "friendly" (soft grey in between)
default_view = "terminal"  # the view tessaloo opens in: "terminal" (default: every terminal in a grid) or "space" (project folders)
# shell = "pwsh.exe"   # optional override for the bundled Tessaloo Shell
# editor = "code -g"   # Ctrl+click a file path to open it here (given path:line:col); unset: shown in Explorer
# theme_colors = true  # draw programs' exact colours (Claude Code uses them) in the nearest colour of the theme
font = "JetBrains Mono"  # the only font for now
font_size = 100          # percent: 85, 90, 100, 110, 125 or 150
line_height = 0          # terminal rows, times the font size: 0 (the font's own), 1.2, 1.4, 1.6 or 1.8
letter_spacing = 0       # px: 0, 0.5, 1, 1.5 or 2
accent = "default"       # "default" (the theme's own), "terracotta", "blue", "teal", "violet" or "rose"
# zen_startup = true     # Tessaloo starts with Windows (turned on the first time Zen is)
# notch_position = "top"  # Tessaloo's notch: "top" or "bottom" of the screen
# zen_hooks = true       # Tessaloo adds hooks to Claude Code and Codex so a capsule glows while its agent waits for you
close = "zen"            # the window's X (and Alt+F4), and closing the last terminal: "zen" (classic: the window steps aside for the notch at the top of the screen), "tray" (hide it; the shells keep running, the tray icon brings it back) or "quit"
maximize = "fullscreen"  # the maximize button: "fullscreen" (borderless, covers the taskbar; an auto-hide one still slides in) or "window"
gpu = "auto"             # put frames on screen through the GPU (Direct3D) when a hardware one is found, else as before; "on" also takes Windows' basic display driver, "off" never (tessaloo classic only: tessaloo space always uses a hardware GPU when there is one)
render = "terminal"      # panels running Claude: "terminal" (the character grid) or "software" (running text in Segoe UI); needs the hooks
zen = true              # while Claude works the window steps aside for a ZEN pill in the screen's corner; needs the hooks
agent = "claude"        # the coding agent a prompt's button opens: "claude" or "codex" (picked from its menu)
per_window = 2          # terminals on screen at once: 2 (side by side) or 4 (2x2); the header's "2 | 4" switch
paging = "tabs"         # more terminals than that: "tabs" (a page tab each in the header) or "slider" (one row you scroll sideways)

# Optional color overrides, per theme ([light], [dark] or [friendly]; hex). ansi takes up to 16 entries.
# [dark]
# background = "#1e1e1e"
# foreground = "#cccccc"
# cursor = "#ffffff"
# selection = "#264f78"
# accent = "#0e639c"
# ui_background = "#252526"
# header_background = "#1a1a1a"   # band behind each panel's header
# border = "#2e2e2e"
# muted = "#9b9b9b"    # secondary text
# green = "#34d399"    # status dot
# ansi = ["#000000", "#cd3131"]

# Panels opened at startup. Without any, one plain shell is opened.
# [[panel]]
# name = "api"
# dir = "D:/work/api"
# cmd = "claude"
# bg = "#102030"       # this panel's terminal background
# accent = "#ff8800"   # this panel's tab/border color
)toml";

namespace {

// The largest single-precision value below 2: a file whose version reads at
// most this is older than version 2.
bool is_old_version(const TomlTable& root) {
    const TomlValue* version = root.find("settings");
    if (!version || !version->as_number()) return true;
    return static_cast<float>(*version->as_number()) < static_cast<float>(kSettingsVersion);
}

void read_text(const TomlTable& table, std::string_view key, std::string& out) {
    if (const TomlValue* v = table.find(key); v && v->as_string()) out = *v->as_string();
}
void read_text(const TomlTable& table, std::string_view key, std::optional<std::string>& out) {
    if (const TomlValue* v = table.find(key); v && v->as_string()) out = *v->as_string();
}
void read_number(const TomlTable& table, std::string_view key, std::optional<float>& out) {
    if (const TomlValue* v = table.find(key); v && v->as_number()) out = static_cast<float>(*v->as_number());
}
void read_flag(const TomlTable& table, std::string_view key, std::optional<bool>& out) {
    if (const TomlValue* v = table.find(key); v && v->as_bool()) out = *v->as_bool();
}

ThemeOverrides read_overrides(const TomlDocument& doc, std::string_view name) {
    ThemeOverrides set;
    const TomlTable* table = doc.last_table(name);
    if (!table) return set;
    for (std::size_t i = 0; i < kThemeColourKeys.size(); ++i) read_text(*table, kThemeColourKeys[i], set.colours[i]);
    if (const TomlValue* v = table->find("ansi"); v && v->as_array())
        for (const TomlValue& item : *v->as_array())
            if (item.as_string()) set.ansi.push_back(*item.as_string());
    return set;
}

Settings read_settings(const TomlDocument& doc) {
    Settings s;
    const TomlTable& root = doc.root();
    bool old = is_old_version(root);
    read_text(root, "theme", s.theme);
    read_text(root, "default_view", s.default_view);
    read_text(root, "accent", s.accent);
    read_text(root, "maximize", s.maximize);
    read_text(root, "close", s.close);
    // Before version 2 "tray" was the default close action; it now reads as unset.
    if (old && ascii_iequals(s.close, "tray")) s.close.clear();
    read_text(root, "render", s.render);
    read_text(root, "gpu", s.gpu);
    read_text(root, "notch_position", s.notch_position);
    read_text(root, "agent", s.agent);
    read_text(root, "paging", s.paging);
    read_text(root, "columns", s.columns);
    read_text(root, "setup_wording", s.setup_wording);
    s.light = read_overrides(doc, "light");
    s.dark = read_overrides(doc, "dark");
    s.friendly = read_overrides(doc, "friendly");
    for (const TomlTable& table : doc.tables) {
        if (&table == &root || table.name != "panel") continue;
        Panel panel;
        read_text(table, "name", panel.name);
        read_text(table, "dir", panel.dir);
        read_text(table, "cmd", panel.cmd);
        read_text(table, "bg", panel.bg);
        read_text(table, "fg", panel.fg);
        read_text(table, "accent", panel.accent);
        s.panels.push_back(std::move(panel));
    }
    for (const TomlTable& table : doc.tables) {
        if (&table == &root || table.name != "dependency_sources") continue;
        for (std::string_view key : {"npm", "pypi", "gem", "composer", "pub", "go", "cargo", "osv"}) {
            std::optional<std::string> base;
            read_text(table, key, base);
            if (base) s.dependency_sources.emplace_back(key, std::move(*base));
        }
    }
    read_text(root, "shell", s.shell);
    read_text(root, "editor", s.editor);
    read_number(root, "font_size", s.font_size);
    read_number(root, "line_height", s.line_height);
    read_number(root, "letter_spacing", s.letter_spacing);
    read_number(root, "per_window", s.per_window);
    std::optional<bool> flag;
    read_flag(root, "theme_colors", flag);
    s.theme_colors = flag.value_or(false);
    flag.reset();
    read_flag(root, "zen", flag);
    s.zen = old ? true : flag.value_or(true);
    read_flag(root, "zen_startup", s.zen_startup);
    read_flag(root, "zen_hooks", s.zen_hooks);
    read_flag(root, "setup_questions", s.setup_questions);
    return s;
}

void report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

bool is_header_line(std::string_view line) { return trim_white_space_start(line).starts_with('['); }

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::string file_problem(const std::string& path, const std::string& why) {
    return "tessaloo: cannot read " + path + ": " + why + "; the default settings are used and the file was left as it is";
}

}  // namespace

std::string config_path(std::string_view settings_dir) {
    return path_to_utf8(path_from_utf8(settings_dir) / "config.toml");
}

std::expected<Settings, std::string> parse_settings(std::string_view text) {
    auto doc = parse_toml(text);
    if (!doc) return std::unexpected(doc.error());
    return read_settings(*doc);
}

std::string apply_config_updates(std::string_view text, const std::vector<ConfigUpdate>& updates) {
    std::vector<std::string> lines = split_lines(text);
    for (const auto& [key, value] : updates) {
        std::size_t header = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (is_header_line(lines[i])) {
                header = i;
                break;
            }
        }
        bool replaced = false;
        for (std::size_t i = 0; i < header && !replaced; ++i) {
            std::string_view line = lines[i];
            std::size_t equals = line.find('=');
            if (equals == std::string_view::npos) continue;
            if (trim_white_space(line.substr(0, equals)) != key) continue;
            std::string rewritten = key + " = " + value;
            if (std::size_t hash = line.find('#'); hash != std::string_view::npos) {
                rewritten += "  ";
                rewritten += line.substr(hash);
            }
            lines[i] = std::move(rewritten);
            replaced = true;
        }
        if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(header), key + " = " + value);
    }
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

std::expected<void, std::string> set_config_keys(std::string_view settings_dir, const std::vector<ConfigUpdate>& updates) {
    std::string path = config_path(settings_dir);
    std::string text;
    if (auto read = read_file(path, kMaxConfigFileBytes)) {
        text = std::move(*read);
    } else if (read.error().missing) {
        text = std::string(kDefaultConfigText);
    } else {
        std::string line = "tessaloo: cannot save " + path + ": the file could not be read (" + read.error().message +
                           "), so it was left as it is";
        report(line);
        return std::unexpected(line);
    }

    if (!is_utf8(text)) {
        std::string line = "tessaloo: cannot save " + path + ": the file is not UTF-8 text, so it was left as it is";
        report(line);
        return std::unexpected(line);
    }

    std::vector<ConfigUpdate> all = updates;
    auto has_key = [&](std::string_view key) {
        for (const auto& update : updates)
            if (update.first == key) return true;
        return false;
    };
    auto doc = parse_toml(text);
    if (doc && is_old_version(doc->root())) {
        Settings old = read_settings(*doc);
        if (!has_key("close") && old.close.empty()) all.emplace_back("close", "\"zen\"");
        if (!has_key("zen")) all.emplace_back("zen", old.zen ? "true" : "false");
    }
    all.emplace_back("settings", std::to_string(kSettingsVersion));

    std::string edited = apply_config_updates(text, all);
    // A line-based edit cannot see a value that spans lines; rather than save
    // a file the next start cannot read, keep the one that works.
    if (doc && !parse_toml(edited)) {
        std::string line = "tessaloo: cannot save " + path + ": the change would break the file (" +
                           parse_toml(edited).error() + "), so it was left as it is";
        report(line);
        return std::unexpected(line);
    }
    if (auto written = write_settings_file(settings_dir, path, edited); !written) {
        std::string line = "tessaloo: cannot save " + path + ": " + written.error();
        report(line);
        return std::unexpected(line);
    }
    return {};
}

ConfigLoad load_config(std::string_view settings_dir) {
    std::string path = config_path(settings_dir);
    auto read = read_file(path, kMaxConfigFileBytes);
    if (!read) {
        if (!read.error().missing) {
            std::string line = file_problem(path, read.error().message);
            report(line);
            return {*parse_settings(kDefaultConfigText), line};
        }
        // A first start: the default text documents every setting. A failure to
        // write it only means the next start tries again.
        (void)write_settings_file(settings_dir, path, kDefaultConfigText);
        return {*parse_settings(kDefaultConfigText), std::nullopt};
    }
    std::string text = std::move(*read);
    if (!is_utf8(text)) {
        std::string line = file_problem(path, "it is not UTF-8 text");
        report(line);
        return {*parse_settings(kDefaultConfigText), line};
    }
    auto doc = parse_toml(text);
    if (doc && is_old_version(doc->root())) {
        std::optional<std::string> problem;
        if (auto saved = set_config_keys(settings_dir, {}); !saved) problem = saved.error();
        if (auto again = read_file(path, kMaxConfigFileBytes)) text = std::move(*again);
        auto settings = parse_settings(text);
        return {settings ? std::move(*settings) : Settings{}, problem};
    }
    auto settings = parse_settings(text);
    if (!settings) {
        std::string line = "tessaloo: bad config " + path + ": " + settings.error();
        report(line);
        return {Settings{}, line};
    }
    return {std::move(*settings), std::nullopt};
}

}  // namespace core
