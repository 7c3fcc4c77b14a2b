#pragma once
// What the code map says of one source file from its project-relative path
// ("/" between names) and, for its kind, its text: the title its card shows,
// the side of the project it belongs to and the kind of code it holds. None
// of these touch the disk.

#include <cstdint>
#include <string>
#include <string_view>

namespace scan {

enum class Side : std::uint8_t { Frontend = 0, Backend = 1, Shared = 2 };

enum class NodeKind : std::uint8_t {
    Feature = 0,
    Component = 1,
    Static = 2,
    Api = 3,
    Auth = 4,
    Data = 5,
    Logic = 6,
    Lib = 7,
    Util = 8,
    Math = 9,
    Function = 10,
};

// A letter or a decimal digit of any script.
bool is_letter_or_digit(std::uint32_t code);

// The last name up to its first "." (all of it without one; empty for a
// name that begins with ".").
std::string_view file_stem(std::string_view path);
// The stem is one of mod, page, index, route, +page, +server, __init__.
bool is_entry_stem(std::string_view path);
// "src/user_profile.rs" gives "User profile"; an entry file takes its
// folder's name ("src/routes/auth/+page.svelte" gives "Auth"); a name with
// nothing left after trimming gives the whole path.
std::string file_title(std::string_view path);
// Decided by the first two folders, else by the extension.
Side file_side(std::string_view path);
// Decided by the extension and folders first; the text is read only when the
// path alone says nothing more specific.
NodeKind file_kind(std::string_view path, std::string_view text);

}  // namespace scan
