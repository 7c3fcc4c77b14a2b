/*
 * Decides what a hyperlink target or clicked text refers to, and which words start an editor on a
 * file. Both link makers test for a web URL first and ask the file system only after that, through
 * existing_path, so a LinkFile names a path found at that moment. The hyperlink side gets its path
 * from file_url_path, while the clicked side strips punctuation and a line number itself.
 * editor_command takes such a LinkFile and only builds words; nothing is started here.
 */
#include "core/link.h"

#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"

namespace core {

namespace {

// A dot is cut only at the end, so "../a" and ".gitignore" keep their start.
constexpr std::string_view kLeadingPunctuation = "([{<'\"`";
constexpr std::string_view kTrailingPunctuation = ".,;:!?)]}>'\"`";
// A clicked text is cut at ":digits" at most this often (path:line:column).
constexpr int kMaxLineCuts = 2;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = ascii_lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string_view trim_trailing(std::string_view text) {
    while (!text.empty() && kTrailingPunctuation.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    return text;
}

std::string_view trim_leading(std::string_view text) {
    while (!text.empty() && kLeadingPunctuation.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
    return text;
}

// `text` joined to `base` (an absolute text replaces it), when that exists.
std::optional<std::string> existing_path(std::string_view base, std::string_view text) {
    std::filesystem::path joined = path_from_utf8(base) / path_from_utf8(text);
    std::error_code ec;
    // The error_code form reports failure without throwing; a path that cannot be examined counts
    // as missing.
    if (!std::filesystem::exists(joined, ec) || ec) return std::nullopt;
    return path_to_utf8(joined);
}

void append_quoted(std::string_view text, std::string& out) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string file_url_path(std::string_view after_scheme) {
    std::size_t slash = after_scheme.find('/');
    // Without a slash there is only a host; the empty result makes link_from_href give no link.
    if (slash == std::string_view::npos) return {};
    std::string_view rest = after_scheme.substr(slash);
    std::string bytes;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Both hex digits must be there, else the percent sign is kept. "%20" gives 2 * 16 + 0 =
        // 32, a space.
        if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
            bytes += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
            i += 2;
        } else {
            bytes += rest[i];
        }
    }
    // Characters are read only after all escapes are undone, because one may span several:
    // "%C3%A9" is two bytes but one character.
    std::string text;
    for (std::size_t i = 0; i < bytes.size();) {
        DecodedChar c = decode_utf8(bytes, i);
        append_utf8(text, c.code);
        i += c.length;
    }
    if (text.size() >= 3 && text[0] == '/' && text[2] == ':') text.erase(0, 1);
    return text;
}

std::optional<Link> link_from_href(std::string_view href, std::string_view base) {
    if (href.empty()) return std::nullopt;
    if (ascii_istarts_with(href, "https://") || ascii_istarts_with(href, "http://"))
        return LinkUrl{std::string(href)};
    if (ascii_istarts_with(href, "file://")) {
        std::string path = file_url_path(href.substr(7));
        if (path.empty()) return std::nullopt;
        if (auto found = existing_path(base, path)) return LinkFile{std::move(*found), std::nullopt};
    }
    return std::nullopt;
}

std::optional<Link> link_from_text(std::string_view text, std::string_view base) {
    for (std::string_view scheme : {"https://", "http://"}) {
        if (std::size_t at = text.find(scheme); at != std::string_view::npos)
            return LinkUrl{std::string(trim_trailing(text.substr(at)))};
    }
    std::string_view path = trim_trailing(trim_leading(text));
    std::optional<std::string> line;
    // Cuts from the right, so the last number taken is the line: "a.cpp:12:5" first gives 5, then
    // 12 replaces it and the column is dropped. "C:\a" is not cut, as no digits follow its colon.
    for (int cut = 0; cut < kMaxLineCuts; ++cut) {
        std::size_t colon = path.rfind(':');
        if (colon == std::string_view::npos || !is_digits(path.substr(colon + 1))) break;
        line = std::string(path.substr(colon + 1));
        path = path.substr(0, colon);
    }
    // For ":12" no path is left; joined to base, an empty one would name the base folder itself.
    if (path.empty()) return std::nullopt;
    auto found = existing_path(base, path);
    if (!found) return std::nullopt;
    return LinkFile{std::move(*found), std::move(line)};
}

std::string link_debug_text(const Link& link) {
    std::string out;
    if (const auto* url = std::get_if<LinkUrl>(&link)) {
        out = "Url(";
        append_quoted(url->url, out);
        return out + ")";
    }
    const auto& file = std::get<LinkFile>(link);
    out = "File(";
    append_quoted(file.path, out);
    out += ", ";
    if (file.line) {
        out += "Some(";
        append_quoted(*file.line, out);
        out += ")";
    } else {
        out += "None";
    }
    return out + ")";
}

EditorCommand editor_command(const LinkFile& file, std::optional<std::string_view> editor) {
    EditorCommand command;
    if (editor) {
        std::string_view rest = *editor;
        while (!rest.empty()) {
            while (!rest.empty() && is_ascii_space(rest.front())) rest.remove_prefix(1);
            std::size_t end = 0;
            while (end < rest.size() && !is_ascii_space(rest[end])) ++end;
            if (end) command.words.emplace_back(rest.substr(0, end));
            rest.remove_prefix(end);
        }
    }
    // Must come before the path is added, or the path would become the first word. The kind is
    // still NoEditor here.
    if (command.words.empty()) return command;
    // Added after the splitting, as one word, so spaces in the path do not break it up.
    command.words.push_back(file.line ? file.path + ":" + *file.line : file.path);
    // The path is tested too: a file named "a&b.txt" is refused. A refused command keeps its
    // words.
    for (const auto& word : command.words) {
        if (word.find_first_of(kEditorRefusedChars) != std::string::npos) {
            command.kind = EditorCommandKind::Refused;
            return command;
        }
    }
    command.kind = EditorCommandKind::Run;
    return command;
}

}  // namespace core
