#pragma once
// Grapheme clusters of terminal cells. A cell holds one 32-bit code point;
// text that must stay together in one cell but spans several code points (a
// letter with combining marks, an emoji sequence, a flag) is stored once in
// a process-wide table and the cell holds a cluster code from Supplementary
// Private Use Area-B that stands for the entry.
//
// The table is shared by every thread behind one mutex. Entries
// are only ever added, never changed or freed, so the views handed out stay
// valid for the life of the table.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace core {

// Cluster code U+100000 + i stands for entry i.
inline constexpr std::uint32_t cluster_code_first = 0x100000;
inline constexpr std::uint32_t cluster_code_last = 0x10FFFD;

class ClusterTable {
public:
    // The whole range of cluster codes.
    static constexpr std::size_t max_entries = cluster_code_last - cluster_code_first + 1;
    // Code points kept in one cluster. Output that keeps appending combining
    // marks to one cell stops growing the cell here; the extra marks are
    // dropped.
    static constexpr std::size_t max_chars = 32;

    ClusterTable() = default;
    ClusterTable(const ClusterTable&) = delete;
    ClusterTable& operator=(const ClusterTable&) = delete;

    // The code point for a cell showing `text`: U+0020 for an empty text, the
    // code point itself for one code point outside the cluster range, else a
    // cluster code. When the table is full: the text's first code point (or
    // U+FFFD when that is itself a cluster code). Texts longer than max_chars
    // code points keep their first max_chars.
    std::uint32_t intern(std::string_view text);

    // The stored text of a cluster code with an entry.
    std::optional<std::string_view> text(std::uint32_t code) const;

    std::size_t size() const;

private:
    std::uint32_t insert_locked(std::string_view text);

    // A plain mutex, not a reader-writer lock: the Windows build's
    // reader-writer lock failed to keep a lookup out of an insert under load
    // (a crash in the table's map, one run in a few dozen under wine).
    mutable std::mutex mutex_;
    std::deque<std::string> entries_;  // a deque never moves its elements
    std::unordered_map<std::string_view, std::uint32_t> index_;  // views into entries_
};

// The process-wide table that the functions below use.
ClusterTable& cluster_table();

std::uint32_t intern_cluster(std::string_view text);
std::optional<std::string_view> cluster_text(std::uint32_t code);

// Appends the text a cell shows (its cluster text, else the code point) in UTF-8.
void append_cell_text(std::uint32_t code, std::string& out);

// The code point for a cell that showed `code` and now also takes `next` (a
// combining mark or joiner attached to the previous cell). A cell already
// holding ClusterTable::max_chars code points stays as it is.
std::uint32_t extend_cluster(std::uint32_t code, std::uint32_t next);

// Columns (0, 1 or 2) that a cell's content takes: 2 for a flag (a regional
// indicator followed by more) and for a narrow symbol in its emoji form (its
// first code point followed by U+FE0F), else the width of its first code
// point.
std::uint8_t cell_width(std::uint32_t code);

// The same operations on a given table.
std::uint32_t extend_cluster(ClusterTable& table, std::uint32_t code, std::uint32_t next);
std::uint8_t cell_width(const ClusterTable& table, std::uint32_t code);
void append_cell_text(const ClusterTable& table, std::uint32_t code, std::string& out);

}  // namespace core
