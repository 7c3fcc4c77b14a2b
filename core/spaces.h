#pragma once
// spaces.toml in the settings folder: the named groups of project folders of
// the space view, with the notes kept on each. The program writes the whole
// file from its list on every save; it holds no comments of the user's.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct Space {
    std::string name;  // identifies the space: a save replaces the space of the same name
    std::string dir;   // the space's own folder; may be empty
    std::vector<std::string> dirs;  // the project folders it groups
    // The notes, by position: text, style word, text size and line-height factor.
    std::vector<std::string> notes;
    std::vector<std::string> note_styles;
    std::vector<float> note_size;  // left out of the file when every size is 14
    std::vector<float> note_line;  // left out of the file when every factor is 1
};

// One terminal's note as a space keeps it: its text, its style word, its
// text size (0: the default) and its line-height factor.
struct SpaceNote {
    std::string text;
    std::string styles;
    float size = 0;
    float line = 1;
    bool operator==(const SpaceNote&) const = default;
};

// The largest spaces.toml that is read; a larger one is left as it is.
constexpr std::size_t kMaxSpacesFileBytes = 1024 * 1024;

// spaces.toml inside `settings_dir`.
std::string spaces_path(std::string_view settings_dir);

// Every [[space]] table of the text, in file order; the error is the TOML
// reader's "line N: ..." message.
std::expected<std::vector<Space>, std::string> parse_spaces(std::string_view text);

// The file's text for the whole list.
std::string spaces_to_text(const std::vector<Space>& spaces);

struct SpacesLoad {
    std::vector<Space> spaces;
    // Why a file that exists could not be used, in plain words; it is kept.
    std::optional<std::string> problem;
};

// No file gives no spaces and no problem.
SpacesLoad read_spaces(std::string_view settings_dir);

// Puts `space` into `spaces` (in place of the first space of the same name,
// else at the end) and saves the whole list. A file on disk that cannot be
// read or parsed is first moved aside as spaces.broken.toml (or
// spaces.broken-N.toml), never overwritten: the saved result then carries a
// notice saying so. The list keeps the change whatever happens to the file.
std::expected<std::optional<std::string>, std::string> write_spaces(std::string_view settings_dir, std::vector<Space>& spaces, Space space);

// Shortest decimal text without an exponent that reads back as `value`.
std::string float_text(float value);

}  // namespace core
