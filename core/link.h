#pragma once
// Links the user opens: a URL, or a file or folder with an optional line,
// made from a terminal hyperlink's target or from clicked text. Opening one
// is the system's job (plat/open.h); this module decides what to open and
// with which words.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace core {

struct LinkUrl {
    std::string url;
};

struct LinkFile {
    std::string path;                 // existed when the link was made
    std::optional<std::string> line;  // the decimal digits of a line number
};

using Link = std::variant<LinkUrl, LinkFile>;

// The path of a file URL given without its "file://": the host up to the
// first '/' is dropped, %XX escapes are decoded, the bytes read as UTF-8 with
// broken sequences as U+FFFD, and the '/' before a drive ("/C:") removed.
std::string file_url_path(std::string_view after_scheme);

// The target of a terminal hyperlink: http(s) URLs as they stand, file URLs
// that name an existing path under `base`; nothing for other schemes.
std::optional<Link> link_from_href(std::string_view href, std::string_view base);

// A clicked word or selection: the URL in it, else an existing path (joined
// to `base` when relative) with an optional ":line" or ":line:column".
std::optional<Link> link_from_text(std::string_view text, std::string_view base);

// The link for messages: Url("...") or File("...", Some("12")) / File("...", None).
std::string link_debug_text(const Link& link);

// Characters that no word of an editor command may hold: a command processor
// would read them as redirections, pipes or variables.
inline constexpr std::string_view kEditorRefusedChars = "<>|&%^";

enum class EditorCommandKind { NoEditor, Refused, Run };

struct EditorCommand {
    EditorCommandKind kind = EditorCommandKind::NoEditor;
    // The editor setting's words (split at whitespace, no quoting), then the
    // path, or path:line when there is a line.
    std::vector<std::string> words;
};

// What opening `file` with the `editor` setting runs. An editor without any
// word is no editor; a word holding a refused character refuses the whole
// command.
EditorCommand editor_command(const LinkFile& file, std::optional<std::string_view> editor);

}  // namespace core
