#include "term/prompt.h"

#include <algorithm>
#include <array>

#include "core/cluster.h"
#include "core/text.h"
#include "core/utf8.h"

namespace term {

namespace {

constexpr std::size_t max_link_bytes = 2048;
constexpr std::size_t max_links = 65535;
// The link table only grows; this keeps a program that prints endless
// distinct long links from making a pane hold hundreds of megabytes. Past
// it, new links are refused as when the table is full.
constexpr std::size_t max_link_table_bytes = 8u << 20;
// A clipboard command this long was cut by the parser's limit.
constexpr std::size_t max_clipboard_command = 4194303;

void clear_mark(PromptMark& mark) {
    mark.valid = false;
    mark.kind = PromptMark::plain;
}

std::size_t cursor_row(const Terminal& t) { return t.scrollback.size() + static_cast<std::size_t>(t.y); }

void set_mark(Terminal& t) {
    t.mark.valid = true;
    t.mark.row = cursor_row(t);
    t.mark.col = t.x;
    t.modes.focus_reports = false;
    t.modes.mouse_tracking = mouse_tracking::off;
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void hyperlink(Terminal& t, std::string_view rest) {
    std::size_t semi = rest.find(';');
    if (semi == std::string_view::npos) {
        t.pen.link = 0;
        return;
    }
    std::string_view uri = rest.substr(semi + 1);
    std::uint16_t id = 0;
    if (!uri.empty() && uri.size() <= max_link_bytes) {
        std::string key(uri);
        if (auto found = t.link_ids.find(key); found != t.link_ids.end()) {
            id = found->second;
        } else if (t.links.size() < max_links && t.link_bytes + key.size() <= max_link_table_bytes) {
            t.link_bytes += key.size();
            t.links.push_back(key);
            id = static_cast<std::uint16_t>(t.links.size());
            t.link_ids.emplace(std::move(key), id);
        }
    }
    t.pen.link = id;
}

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::optional<std::string> decode_base64(std::string_view data) {
    std::string out;
    out.reserve(data.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : data) {
        if (c == '=' || c == '\r' || c == '\n' || c == ' ') continue;
        int v = base64_value(c);
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        core::DecodedChar c = core::decode_utf8(s, i);
        if (c.code == core::replacement_char && s.substr(i, 3) != "\xEF\xBF\xBD") return false;
        i += c.length;
    }
    return true;
}

void clipboard(Terminal& t, std::string_view text, std::string_view rest) {
    std::size_t semi = rest.find(';');
    if (semi == std::string_view::npos || text.size() > max_clipboard_command) return;
    std::string_view data = rest.substr(semi + 1);
    if (data == "?") return;  // a program may not read the user's clipboard
    auto bytes = decode_base64(data);
    if (!bytes || !is_valid_utf8(*bytes)) return;
    t.clipboard_text = std::move(*bytes);
}

void prompt_command(Terminal& t, std::string_view rest) {
    if (rest == "C;tessaloo") {
        clear_mark(t.mark);
    } else if (rest == "A;tessaloo") {
        t.mark.kind = PromptMark::own_shell;
        t.own_shell_marks = true;
        set_mark(t);
    } else if (!rest.empty() && rest[0] == 'A' && !t.alt_screen()) {
        set_mark(t);
    }
}

void notification(Terminal& t, std::string_view rest) {
    if (rest.empty()) {
        t.bell = true;
    } else if (rest.starts_with("9;")) {
        std::string_view folder = rest.substr(2);
        while (!folder.empty() && folder.front() == '"') folder.remove_prefix(1);
        while (!folder.empty() && folder.back() == '"') folder.remove_suffix(1);
        t.folder = std::string(folder);
    } else {
        std::string_view head = rest.substr(0, rest.find(';'));
        if (!all_digits(head)) t.bell = true;  // numbered forms are progress reports and the like
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_cell(std::uint32_t code, std::string& out) {
    if (code == continuation) return;
    core::append_cell_text(code, out);
}

}  // namespace

std::string file_url_path(std::string_view text) {
    std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return {};
    std::string_view path = text.substr(slash);
    std::string bytes;
    bytes.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            int hi = hex_value(path[i + 1]);
            int lo = hex_value(path[i + 2]);
            int value = -1;
            if (hi >= 0 && lo >= 0) {
                value = hi * 16 + lo;
            } else if (path[i + 1] == '+' && lo >= 0) {
                value = lo;
            }
            if (value >= 0) {
                bytes.push_back(static_cast<char>(value));
                i += 2;
                continue;
            }
        }
        bytes.push_back(path[i]);
    }
    std::string out = sanitize_utf8(bytes);
    if (out.size() > 2 && out[0] == '/' && out[2] == ':') out.erase(0, 1);
    return out;
}

void osc_dispatch(Terminal& t, std::string_view text) {
    std::size_t semi = text.find(';');
    if (semi == std::string_view::npos || semi == 0 || semi > 3) return;
    std::string_view ps = text.substr(0, semi);
    std::string_view rest = text.substr(semi + 1);
    if (ps == "7") {
        if (rest.starts_with("file://")) t.folder = file_url_path(rest.substr(7));
    } else if (ps == "8") {
        hyperlink(t, rest);
    } else if (ps == "9") {
        notification(t, rest);
    } else if (ps == "52") {
        clipboard(t, text, rest);
    } else if (ps == "99") {
        t.bell = true;
    } else if (ps == "133") {
        prompt_command(t, rest);
    } else if (ps == "777") {
        if (rest.starts_with("notify;")) t.bell = true;
    }
}

void mark_after_line_feed(Terminal& t) {
    if (t.mark.valid && t.mark.kind == PromptMark::plain) {
        t.mark.row = cursor_row(t);
        t.mark.col = 0;
    }
}

void mark_after_parse(Terminal& t) {
    if (t.mark.kind == PromptMark::own_shell) {
        t.mark.row = cursor_row(t);
        t.mark.col = 0;
        t.mark.valid = !t.alt_screen();
    } else if (t.mark.kind == PromptMark::pinned) {
        t.mark.row = logical_line_start(t, cursor_row(t));
        t.mark.col = std::min(t.mark.pinned_col, t.cols - 1);
        t.mark.valid = !t.alt_screen();
    }
}

void clear_keep_prompt(Terminal& t) {
    int keep_first = 0;
    int keep_last = -1;  // nothing kept while keep_last < keep_first
    const std::size_t back = t.scrollback.size();
    if (!t.alt_screen() && t.mark.valid) {
        std::size_t line_start = logical_line_start(t, cursor_row(t));
        bool keep = true;
        if (t.mark.kind != PromptMark::own_shell) {
            if (t.mark.row != line_start) {
                clear_mark(t.mark);
                keep = false;
            } else if (t.mark.kind == PromptMark::plain) {
                t.mark.kind = PromptMark::pinned;
                t.mark.pinned_col = t.mark.col;
            }
        }
        if (keep) {
            bool in_scrollback = t.mark.row < back;
            keep_first = in_scrollback ? 0 : static_cast<int>(t.mark.row - back);
            keep_last = static_cast<int>(logical_line_end(t, cursor_row(t)) - back);
            t.mark.row = static_cast<std::size_t>(keep_first);
            if (in_scrollback) t.mark.col = 0;
        }
    } else {
        clear_mark(t.mark);
    }
    t.scrollback.clear();
    t.view_offset = 0;
    for (int y = 0; y < t.rows; ++y) {
        if (y >= keep_first && y <= keep_last) continue;
        t.screen.fill_row(y, blank_cell);
        t.screen.set_wrapped(y, false);
    }
}

bool at_prompt_line(const Terminal& t) {
    if (t.alt_screen() || !t.mark.valid) return false;
    return t.mark.kind == PromptMark::own_shell || t.mark.row == logical_line_start(t, cursor_row(t));
}

std::optional<std::string> input_line_text(const Terminal& t) {
    const std::size_t back = t.scrollback.size();
    std::size_t start =
        t.mark.kind == PromptMark::own_shell ? cursor_row(t) : logical_line_start(t, cursor_row(t));
    if (start < back) return std::nullopt;
    std::string text;
    for (int y = static_cast<int>(start - back); y <= t.y; ++y) {
        int end = y == t.y ? t.x : t.cols;
        for (int x = 0; x < end; ++x) append_cell(t.screen.at(y, x).ch, text);
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        core::DecodedChar c = core::decode_utf8(text, pos);
        if (!core::is_white_space(c.code)) break;
        pos += c.length;
    }
    return text.substr(pos);
}

}  // namespace term
