#include "core/spaces.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/path.h"
#include "core/toml.h"

namespace core {

namespace {

// Moved-aside copies of a damaged file are numbered up to this before giving up.
constexpr int kMaxBrokenCopies = 1000;

void read_text(const TomlTable& table, std::string_view key, std::string& out) {
    if (const TomlValue* v = table.find(key); v && v->as_string()) out = *v->as_string();
}

void read_texts(const TomlTable& table, std::string_view key, std::vector<std::string>& out) {
    const TomlValue* v = table.find(key);
    if (!v || !v->as_array()) return;
    for (const TomlValue& item : *v->as_array())
        if (item.as_string()) out.push_back(*item.as_string());
}

void read_numbers(const TomlTable& table, std::string_view key, std::vector<float>& out) {
    const TomlValue* v = table.find(key);
    if (!v || !v->as_array()) return;
    for (const TomlValue& item : *v->as_array())
        if (item.as_number()) out.push_back(static_cast<float>(*item.as_number()));
}

template <class T, class Text>
std::string list_line(std::string_view key, const std::vector<T>& items, Text text) {
    std::string line = std::string(key) + " = [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) line += ", ";
        line += text(items[i]);
    }
    return line + "]\n";
}

bool any_not_empty(const std::vector<std::string>& texts) {
    for (const auto& text : texts)
        if (!text.empty()) return true;
    return false;
}

bool any_not(const std::vector<float>& numbers, float value) {
    for (float number : numbers)
        if (!(number == value)) return true;
    return false;
}

void report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Why the file at `path` cannot be used; nothing when it is missing or sound.
std::optional<std::string> file_damage(const std::string& path) {
    auto text = read_file(path, kMaxSpacesFileBytes);
    if (!text) {
        if (text.error().missing) return std::nullopt;
        return "it could not be read (" + text.error().message + ")";
    }
    if (auto doc = parse_toml(*text); !doc) return "it is damaged (" + doc.error() + ")";
    return std::nullopt;
}

// Renames a damaged spaces.toml to the first free spaces.broken[-N].toml.
std::expected<std::string, std::string> move_aside(const std::string& settings_dir, const std::string& path) {
    namespace fs = std::filesystem;
    for (int i = 0; i <= kMaxBrokenCopies; ++i) {
        std::string name = i == 0 ? "spaces.broken.toml" : "spaces.broken-" + std::to_string(i) + ".toml";
        fs::path target = path_from_utf8(settings_dir) / name;
        std::error_code ec;
        if (fs::exists(target, ec) || ec) continue;
        fs::rename(path_from_utf8(path), target, ec);
        if (ec) return std::unexpected(ec.message());
        return path_to_utf8(target);
    }
    return std::unexpected(std::string("there are too many earlier copies beside it"));
}

}  // namespace

std::string spaces_path(std::string_view settings_dir) {
    return path_to_utf8(path_from_utf8(settings_dir) / "spaces.toml");
}

std::string float_text(float value) {
    // The shortest digits that read back come from the scientific form; they
    // are then spelled out without the exponent.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    std::size_t e = text.find('e');
    if (e == std::string_view::npos) return std::string(text);  // inf or nan
    std::string sign = text.starts_with('-') ? "-" : "";
    std::string digits;
    for (char c : text.substr(sign.size(), e - sign.size()))
        if (c != '.') digits += c;
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // digits[0] stands at 10^exponent.
    int point = exponent + 1;  // digits before the decimal point
    std::string out;
    if (point <= 0) {
        out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    }
    return sign + out;
}

std::expected<std::vector<Space>, std::string> parse_spaces(std::string_view text) {
    auto doc = parse_toml(text);
    if (!doc) return std::unexpected(doc.error());
    std::vector<Space> spaces;
    for (std::size_t t = 1; t < doc->tables.size(); ++t) {
        const TomlTable& table = doc->tables[t];
        if (table.name != "space") continue;
        Space space;
        read_text(table, "name", space.name);
        read_text(table, "dir", space.dir);
        read_texts(table, "dirs", space.dirs);
        read_texts(table, "notes", space.notes);
        read_texts(table, "note_styles", space.note_styles);
        read_numbers(table, "note_size", space.note_size);
        read_numbers(table, "note_line", space.note_line);
        spaces.push_back(std::move(space));
    }
    return spaces;
}

std::string spaces_to_text(const std::vector<Space>& spaces) {
    auto quote = [](const std::string& text) { return toml_quote(text); };
    std::string out;
    for (const Space& space : spaces) {
        out += "[[space]]\n";
        out += "name = " + toml_quote(space.name) + "\n";
        if (!space.dir.empty()) out += "dir = " + toml_quote(space.dir) + "\n";
        out += list_line("dirs", space.dirs, quote);
        if (any_not_empty(space.notes)) out += list_line("notes", space.notes, quote);
        if (any_not_empty(space.note_styles)) out += list_line("note_styles", space.note_styles, quote);
        if (any_not(space.note_size, 14.0f)) out += list_line("note_size", space.note_size, float_text);
        if (any_not(space.note_line, 1.0f)) out += list_line("note_line", space.note_line, float_text);
        out += "\n";
    }
    return out;
}

SpacesLoad read_spaces(std::string_view settings_dir) {
    std::string path = spaces_path(settings_dir);
    auto text = read_file(path, kMaxSpacesFileBytes);
    if (!text) {
        if (text.error().missing) return {};
        std::string line = "tessaloo: cannot read " + path + ": " + text.error().message +
                           "; no spaces are shown and the file was left as it is";
        report(line);
        return {{}, line};
    }
    auto spaces = parse_spaces(*text);
    if (!spaces) {
        std::string line = "tessaloo: bad spaces file " + path + ": " + spaces.error() +
                           "; no spaces are shown and the file was left as it is";
        report(line);
        return {{}, line};
    }
    return {std::move(*spaces), std::nullopt};
}

std::expected<std::optional<std::string>, std::string> write_spaces(std::string_view settings_dir,
                                                                     std::vector<Space>& spaces, Space space) {
    bool replaced = false;
    for (Space& existing : spaces) {
        if (existing.name == space.name) {
            existing = std::move(space);
            replaced = true;
            break;
        }
    }
    if (!replaced) spaces.push_back(std::move(space));

    std::string dir(settings_dir);
    std::string path = spaces_path(dir);
    std::optional<std::string> notice;
    if (auto damage = file_damage(path)) {
        auto moved = move_aside(dir, path);
        if (!moved) {
            std::string line = "tessaloo: cannot save " + path + ": " + *damage + " and could not be moved aside (" +
                               moved.error() + "), so it was left as it is";
            report(line);
            return std::unexpected(line);
        }
        notice = "tessaloo: " + path + " was not saved over because " + *damage + "; it was kept as " + *moved;
        report(*notice);
    }
    if (auto written = write_settings_file(dir, path, spaces_to_text(spaces)); !written) {
        std::string line = "tessaloo: cannot save " + path + ": " + written.error();
        report(line);
        return std::unexpected(line);
    }
    return notice;
}

}  // namespace core
