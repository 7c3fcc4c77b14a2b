/*
 * Keeps recent lines in a ring of slots whose bytes are appended to one string. Dropping a line
 * only frees its slot; its bytes stay until compact copies the live ones together. live_bytes_ is
 * the sum of the held slots' lengths and tells push when that is due. Views from line point into
 * the string, so they hold only until the next push.
 */
#include "core/logbuf.h"

#include "core/utf8.h"

namespace core {

namespace {

// The byte store is rebuilt from the live lines once it holds this many
// times their bytes (plus some slack), so overwritten lines do not pile up.
constexpr std::size_t kCompactFactor = 2;
constexpr std::size_t kCompactSlack = 64 * 1024;

}  // namespace

// At least one slot, since positions are taken modulo the slot count.
LogBuffer::LogBuffer(std::size_t max_lines) : slots_(max_lines == 0 ? 1 : max_lines) {}

void LogBuffer::push(std::string_view line) {
    if (line.size() > kMaxLineBytes) {
        // Cut between characters, never inside one.
        std::size_t cut = kMaxLineBytes;
        while (cut > 0 && !is_char_boundary(line, cut)) --cut;
        line = line.substr(0, cut);
    }
    if (count_ == slots_.size()) {
        live_bytes_ -= slots_[oldest_].length;
        oldest_ = (oldest_ + 1) % slots_.size();
        --count_;
    }
    // Runs before the new offset is taken, because compacting moves the end of the store. With 100
    // live bytes and a 50-byte line it happens above 2 * 150 + 65536 = 65836 bytes.
    if (bytes_.size() + line.size() > kCompactFactor * (live_bytes_ + line.size()) + kCompactSlack) compact();
    Slot& slot = slots_[(oldest_ + count_) % slots_.size()];
    slot.offset = static_cast<std::uint32_t>(bytes_.size());
    slot.length = static_cast<std::uint32_t>(line.size());
    bytes_.append(line);
    live_bytes_ += line.size();
    ++count_;
}

std::optional<std::string_view> LogBuffer::line(std::size_t i) const {
    if (i >= count_) return std::nullopt;
    const Slot& slot = slots_[(oldest_ + i) % slots_.size()];
    return std::string_view(bytes_).substr(slot.offset, slot.length);
}

void LogBuffer::compact() {
    std::string kept;
    kept.reserve(live_bytes_);
    for (std::size_t i = 0; i < count_; ++i) {
        Slot& slot = slots_[(oldest_ + i) % slots_.size()];
        std::uint32_t offset = static_cast<std::uint32_t>(kept.size());
        kept.append(bytes_, slot.offset, slot.length);
        // Replaced only after the append, which still reads from the old offset.
        slot.offset = offset;
    }
    bytes_ = std::move(kept);
}

std::optional<std::string> log_line_text(const LogBuffer& buffer, std::size_t i) {
    auto bytes = buffer.line(i);
    if (!bytes) return std::nullopt;
    std::string text;
    text.reserve(bytes->size());
    for (std::size_t pos = 0; pos < bytes->size();) {
        DecodedChar c = decode_utf8(*bytes, pos);
        append_utf8(text, c.code);
        pos += c.length;
    }
    return text;
}

}  // namespace core
