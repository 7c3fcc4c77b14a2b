#pragma once
// The model behind every folder list of the main window: a current folder
// and its sub-folders (or the drives), a filter, the selection and the
// scroll position. It draws nothing: the filter is edited in the view's
// search field, which owns the caret.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace views {

struct FolderEntry {
    std::string name;
    std::string lower;  // the name lower-cased, for filtering
};

struct Crumb {
    std::string name;
    std::string path;  // empty: the drive list
};

struct FolderPicker {
    std::string path;  // empty: the drive list
    std::string filter;
    std::vector<FolderEntry> entries;  // in listing order
    std::uint64_t target = 0;          // what the chosen folder is for
    std::uint64_t visible_rows = 10;
    std::uint64_t selected = 0;
    std::uint64_t scroll = 0;
    std::optional<std::string> problem;  // why path could not be listed
    std::optional<std::string> typed_path_problem;  // why the path in the filter could not be gone to
    std::uint32_t drive_mask = 0;        // the system's drives, bit 0 for A:
};

// Named keys of the frame driver.
enum class PickerKey : std::uint8_t {
    Enter = 0, Backspace = 1, Tab = 2, Escape = 3, Space = 4, Up = 5, Down = 6, Left = 7, Right = 8,
    Home = 9, End = 10, Insert = 11, Delete = 12, PageUp = 13, PageDown = 14, F2 = 15, F5 = 16,
};
// A key event: typed text or a named key.
using KeyInput = std::variant<std::string, PickerKey>;

FolderPicker new_picker(std::uint64_t target, std::string_view path);
void relist(FolderPicker& picker);
std::vector<std::string> visible_entries(const FolderPicker& picker);
void move_selection(FolderPicker& picker, std::int64_t delta);
void open_entry(FolderPicker& picker, std::size_t index);
bool has_parent(const FolderPicker& picker);
void go_up(FolderPicker& picker);
std::vector<Crumb> path_crumbs(const FolderPicker& picker);

// The folder the filter names when it is a path rather than a part of a
// name: one starting with '/', '~' (the home folder) or a drive letter and
// its colon and separator ("C:\\"). None for any other filter.
std::optional<std::string> typed_path(const FolderPicker& picker, std::string_view home);

// Goes to the folder a typed path names; when there is no such folder the
// filter stays and typed_path_problem says so. False when the filter is no
// path.
bool go_to_typed_path(FolderPicker& picker, std::string_view home);

// The path of entry `name` inside the picker's folder (in the drive list,
// the drive's root).
std::string entry_path(const FolderPicker& picker, std::string_view name);

// Lower-cases the letters of the scripts folder names mostly use (Latin,
// Greek, Cyrillic); other characters stay.
std::string lower_text(std::string_view text);

// At most `max` characters: a longer text keeps max - 1 and gets "…".
std::string ellipsize(std::string_view text, std::size_t max);

}  // namespace views
