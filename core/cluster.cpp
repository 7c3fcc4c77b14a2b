#include "core/cluster.h"

#include <mutex>

#include "core/utf8.h"
#include "core/width.h"

namespace core {

namespace {

constexpr std::uint32_t space = 0x20;

bool is_cluster_code(std::uint32_t code) { return code >= cluster_code_first && code <= cluster_code_last; }

bool is_regional_indicator(std::uint32_t code) { return code >= 0x1F1E6 && code <= 0x1F1FF; }

// Variation selector 16 asks for a symbol's emoji form, drawn two columns
// wide. The symbols that have one all lie from U+00A9 (the copyright sign)
// on, but for the keycap bases (digits, '#', '*'), which stay narrow here.
constexpr std::uint32_t emoji_presentation = 0xFE0F;
constexpr std::uint32_t emoji_presentation_base_first = 0xA9;

// The first `limit` code points of `text`, and how many code points it has
// (counted up to limit + 1).
struct Prefix {
    std::string_view text;
    std::size_t chars = 0;
    std::uint32_t first = space;
    bool broken = false;  // holds bytes that read as U+FFFD
};

Prefix prefix_of(std::string_view text, std::size_t limit) {
    Prefix p;
    std::size_t pos = 0;
    while (pos < text.size() && p.chars < limit) {
        DecodedChar c = decode_utf8(text, pos);
        if (p.chars == 0) p.first = c.code;
        if (c.code == replacement_char && c.length == 1) p.broken = true;
        pos += c.length;
        ++p.chars;
    }
    p.text = text.substr(0, pos);
    if (pos < text.size()) ++p.chars;  // more than limit
    return p;
}

}  // namespace

std::uint32_t ClusterTable::intern(std::string_view text) {
    if (text.empty()) return space;
    Prefix p = prefix_of(text, max_chars);
    if (p.chars == 1 && !is_cluster_code(p.first)) return p.first;
    // Cells hand their text to renderers and the clipboard: store valid UTF-8.
    std::string repaired;
    if (p.broken) {
        repaired = valid_utf8(p.text);
        p.text = repaired;
    }
    std::lock_guard lock(mutex_);
    auto found = index_.find(p.text);
    if (found != index_.end()) return cluster_code_first + found->second;
    if (entries_.size() >= max_entries) return is_cluster_code(p.first) ? replacement_char : p.first;
    return insert_locked(p.text);
}

std::uint32_t ClusterTable::insert_locked(std::string_view text) {
    auto index = static_cast<std::uint32_t>(entries_.size());
    const std::string& stored = entries_.emplace_back(text);
    index_.emplace(std::string_view(stored), index);
    return cluster_code_first + index;
}

std::optional<std::string_view> ClusterTable::text(std::uint32_t code) const {
    if (code < cluster_code_first) return std::nullopt;
    std::uint32_t index = code - cluster_code_first;
    if (index > cluster_code_last - cluster_code_first) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (index >= entries_.size()) return std::nullopt;
    return std::string_view(entries_[index]);
}

std::size_t ClusterTable::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

ClusterTable& cluster_table() {
    static ClusterTable table;
    return table;
}

void append_cell_text(const ClusterTable& table, std::uint32_t code, std::string& out) {
    if (auto text = table.text(code)) {
        out += *text;
    } else {
        append_utf8(out, code);
    }
}

std::uint32_t extend_cluster(ClusterTable& table, std::uint32_t code, std::uint32_t next) {
    std::string text;
    append_cell_text(table, code, text);
    if (prefix_of(text, ClusterTable::max_chars).chars >= ClusterTable::max_chars) return code;
    append_utf8(text, next);
    return table.intern(text);
}

std::uint8_t cell_width(const ClusterTable& table, std::uint32_t code) {
    auto text = table.text(code);
    if (!text) return char_width(code);
    Prefix p = prefix_of(*text, 1);
    if (is_regional_indicator(p.first) && p.chars > 1) return 2;
    const std::uint8_t width = char_width(p.first);
    if (width == 1 && p.first >= emoji_presentation_base_first && p.chars > 1 &&
        decode_utf8(*text, p.text.size()).code == emoji_presentation)
        return 2;
    return width;
}

std::uint32_t intern_cluster(std::string_view text) { return cluster_table().intern(text); }
std::optional<std::string_view> cluster_text(std::uint32_t code) { return cluster_table().text(code); }
void append_cell_text(std::uint32_t code, std::string& out) { append_cell_text(cluster_table(), code, out); }
std::uint32_t extend_cluster(std::uint32_t code, std::uint32_t next) { return extend_cluster(cluster_table(), code, next); }
std::uint8_t cell_width(std::uint32_t code) { return cell_width(cluster_table(), code); }

}  // namespace core
