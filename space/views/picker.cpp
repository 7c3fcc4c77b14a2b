/*
 * Holds the logic of the folder picker: which folder it is in, which entries it shows and which
 * one is selected. An empty path stands for the list of drives. Moving to another place sets
 * `path` and then calls relist, which rebuilds the entries and clears the filter, selection and
 * scroll. `selected` and the index given to open_entry count in the filtered order of
 * visible_entries, not in `entries`.
 */
#include "space/views/picker.h"

#include <algorithm>

#include "core/path.h"
#include "core/utf8.h"
#include "plat/listing.h"

namespace views {

namespace {

namespace fs = std::filesystem;

// Maps one code to one code for ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic; other
// characters come back unchanged. U+00D7, the multiplication sign, sits among the Latin-1 capitals
// but has no small form.
std::uint32_t lower_code(std::uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs capitals and small letters, but for a shift of
        // parity between U+0138 and U+0149 and after U+0178.
        if (c == 0x130) return 'i';
        // In these two ranges the capitals are odd, so U+0139 gives U+013A. In the ranges two
        // lines down they are even, so U+0100 gives U+0101.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
        if (c == 0x178) return 0xFF;
        if (c < 0x138 || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? c + 1 : c;
        return c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

std::size_t char_length_at(std::string_view text, std::size_t pos) {
    return pos < text.size() ? core::decode_utf8(text, pos).length : 0;
}

// The path without separators at its end, but for a root's own.
std::string tidy(std::string_view path) {
    // "C:\work\" has an empty file name, so one step to the parent gives "C:\work". "C:\" has no
    // relative part and keeps its separator.
    fs::path p = core::path_from_utf8(path);
    while (p.has_relative_path() && !p.has_filename()) p = p.parent_path();
    return core::path_to_utf8(p);
}

// Call this after any change to the filter: the old selection and scroll refer to a list that may
// now be shorter or in another order.
void filter_changed(FolderPicker& picker) {
    picker.selected = 0;
    picker.scroll = 0;
    picker.typed_path_problem.reset();
}

bool separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string lower_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const core::DecodedChar c = core::decode_utf8(text, i);
        // A malformed byte decodes as the replacement character with length 1 and is copied as it
        // is. A real U+FFFD takes three bytes and goes through append_utf8.
        if (c.code < 0x80) out.push_back(static_cast<char>(lower_code(c.code)));
        else if (c.code == core::replacement_char && c.length == 1) out.push_back(text[i]);
        else core::append_utf8(out, lower_code(c.code));
        i += c.length;
    }
    return out;
}

std::string ellipsize(std::string_view text, std::size_t max) {
    std::size_t count = 0, cut = 0;
    for (std::size_t i = 0; i < text.size(); i += char_length_at(text, i)) {
        // Remembers where character number `max` starts, so the ellipsis fits within the limit:
        // "abcdef" with a limit of 4 gives "abc" and the ellipsis.
        if (count + 1 == max) cut = i;
        ++count;
    }
    if (count <= max) return std::string(text);
    if (max == 0) return {};
    return std::string(text.substr(0, cut)) + "\xE2\x80\xA6";
}

FolderPicker new_picker(std::uint64_t target, std::string_view path) {
    FolderPicker picker;
    picker.target = target;
    picker.path = path.empty() ? std::string() : tidy(path);
    // Must be set before relist, which builds the drive list from it when the path is empty.
    picker.drive_mask = plat::logical_drive_mask();
    relist(picker);
    return picker;
}

void relist(FolderPicker& picker) {
    std::vector<std::string> names;
    picker.problem.reset();
    if (!picker.path.empty()) {
        auto listing = plat::read_folder(picker.path);
        if (!listing) {
            // `names` stays empty on failure, so the picker shows no entries beside the problem
            // instead of the previous folder's.
            picker.problem = listing.error();
        } else {
            for (const plat::FolderEntry& e : *listing) {
                if (!e.is_folder || e.hidden || e.name.empty() || e.name[0] == '.') continue;
                // Skips a name that valid_utf8 would change, so the names kept are exactly those
                // listed.
                if (core::valid_utf8(e.name) != e.name) continue;
                names.push_back(e.name);
            }
        }
        std::vector<FolderEntry> entries;
        for (std::string& n : names) entries.push_back({n, lower_text(n)});
        std::stable_sort(entries.begin(), entries.end(),
                         [](const FolderEntry& a, const FolderEntry& b) { return a.lower < b.lower; });
        picker.entries = std::move(entries);
    } else {
        picker.entries.clear();
        for (int d = 0; d < 26; ++d) {
            // Bit 0 is A, so a mask of binary 1100 lists "C:" and "D:".
            if (!(picker.drive_mask & (1u << d))) continue;
            std::string name{static_cast<char>('A' + d), ':'};
            picker.entries.push_back({name, lower_text(name)});
        }
    }
    picker.filter.clear();
    filter_changed(picker);
}

// Keeps entries that contain the filter, whatever their case, and puts those that start with it
// first. Both groups stay sorted: "do" on ado, doc, redo gives doc, ado, redo. An empty filter
// keeps everything in order.
std::vector<std::string> visible_entries(const FolderPicker& picker) {
    const std::string needle = lower_text(picker.filter);
    std::vector<const FolderEntry*> kept;
    for (const FolderEntry& e : picker.entries)
        if (e.lower.find(needle) != std::string::npos) kept.push_back(&e);
    std::stable_partition(kept.begin(), kept.end(),
                          [&](const FolderEntry* e) { return e->lower.starts_with(needle); });
    std::vector<std::string> names;
    names.reserve(kept.size());
    for (const FolderEntry* e : kept) names.push_back(e->name);
    return names;
}

void move_selection(FolderPicker& picker, std::int64_t delta) {
    const auto n = static_cast<std::int64_t>(visible_entries(picker).size());
    if (n == 0) return;
    // Stops at either end instead of wrapping round.
    picker.selected = static_cast<std::uint64_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(picker.selected) + delta, 0, n - 1));
    // Scrolls just far enough to show the selection: with 8 visible rows and scroll 0, selecting
    // row 9 sets scroll to 2.
    if (picker.selected < picker.scroll) picker.scroll = picker.selected;
    else if (picker.selected >= picker.scroll + picker.visible_rows)
        picker.scroll = picker.selected - picker.visible_rows + 1;
}

std::string entry_path(const FolderPicker& picker, std::string_view name) {
    // The separator makes it the drive's root; on Windows "C:" alone means the current folder on
    // that drive.
    if (picker.path.empty()) return std::string(name) + "\\";
    return core::path_to_utf8(core::path_from_utf8(picker.path) / core::path_from_utf8(name));
}

void open_entry(FolderPicker& picker, std::size_t index) {
    const std::vector<std::string> shown = visible_entries(picker);
    if (index >= shown.size()) return;
    picker.path = entry_path(picker, shown[index]);
    relist(picker);
}

bool has_parent(const FolderPicker& picker) {
    if (picker.path.empty()) return false;
    const fs::path p = core::path_from_utf8(picker.path);
    if (p.has_relative_path()) return true;
    return picker.drive_mask != 0;  // a drive's root goes to the drive list
}

void go_up(FolderPicker& picker) {
    if (!has_parent(picker)) return;
    const fs::path p = core::path_from_utf8(picker.path);
    // "C:\work" goes to "C:\", and "C:\" to the empty path. has_parent lets a root through just
    // when there are drives to list.
    picker.path = p.has_relative_path() ? core::path_to_utf8(p.parent_path()) : std::string();
    relist(picker);
}

std::vector<Crumb> path_crumbs(const FolderPicker& picker) {
    std::vector<Crumb> crumbs;
    if (picker.drive_mask != 0) crumbs.push_back({"This PC", ""});
    const fs::path p = core::path_from_utf8(picker.path);
    fs::path growing;
    bool first = true;
    // "C:\work" splits into "C:", "\" and "work". The first is skipped, the second gives the crumb
    // "C:" leading to "C:\", and the third gives "work" leading to "C:\work".
    for (const fs::path& part : p) {
        growing /= part;
        const bool prefix = first && p.has_root_name();
        first = false;
        if (prefix) continue;  // a drive prefix (C:) makes no crumb of its own
        std::string name;
        if (growing == p.root_path()) {
            name = core::path_to_utf8(growing);
            while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
        } else {
            name = core::path_to_utf8(part);
        }
        // A root without a drive has nothing left once its separators are stripped, so it is shown
        // as "/".
        if (name.empty()) name = "/";
        crumbs.push_back({name, core::path_to_utf8(growing)});
    }
    return crumbs;
}

std::optional<std::string> typed_path(const FolderPicker& picker, std::string_view home) {
    const std::string_view f = picker.filter;
    if (f.starts_with('/')) return std::string(f);
    // "~" counts when alone or followed by a separator; "~old" remains ordinary filter text.
    if (f.starts_with('~') && (f.size() == 1 || separator(f[1]))) {
        if (home.empty()) return std::nullopt;
        return std::string(home) + std::string(f.substr(1));
    }
    // The length is checked before f[1] and f[2] are read. "C:" is still a filter; "C:\" is a
    // path.
    const bool letter = f.size() >= 3 && ((f[0] >= 'A' && f[0] <= 'Z') || (f[0] >= 'a' && f[0] <= 'z'));
    if (letter && f[1] == ':' && separator(f[2])) return std::string(f);
    return std::nullopt;
}

// True means the filter was a path and has been dealt with, even when no such folder exists; false
// means it is ordinary filter text.
bool go_to_typed_path(FolderPicker& picker, std::string_view home) {
    const std::optional<std::string> path = typed_path(picker, home);
    if (!path) return false;
    std::error_code ec;
    // With an error code this overload does not throw; a path that cannot be examined counts as no
    // folder, and the picker stays where it was.
    if (!fs::is_directory(core::path_from_utf8(*path), ec)) {
        picker.typed_path_problem = "There is no folder " + *path;
        return true;
    }
    picker.path = tidy(*path);
    relist(picker);
    return true;
}

}  // namespace views
