#include "space/db/helper/saslprep.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dbhelper {

namespace saslprep_tables {
extern const std::uint32_t spaces[];
extern const std::size_t spaces_size;
extern const std::uint32_t dropped[];
extern const std::size_t dropped_size;
extern const std::uint32_t prohibited[];
extern const std::size_t prohibited_size;
extern const std::uint32_t right_to_left[];
extern const std::size_t right_to_left_size;
extern const std::uint32_t left_to_right[];
extern const std::size_t left_to_right_size;
extern const std::uint32_t decomposition_keys[];
extern const std::size_t decomposition_count;
extern const std::uint16_t decomposition_starts[];
extern const std::uint32_t decomposition_pool[];
extern const std::uint32_t combining_classes[];
extern const std::size_t combining_class_count;
extern const std::uint32_t compositions[];
extern const std::size_t composition_count;
}  // namespace saslprep_tables

namespace {

namespace t = saslprep_tables;

// Hangul syllables are composed by arithmetic rather than by table.
constexpr char32_t kHangulFirst = 0xAC00, kLeadFirst = 0x1100, kVowelFirst = 0x1161, kTrailFirst = 0x11A7;
constexpr char32_t kLeadCount = 19, kVowelCount = 21, kTrailCount = 28;
constexpr char32_t kSyllablesPerLead = kVowelCount * kTrailCount;
constexpr char32_t kHangulCount = kLeadCount * kSyllablesPerLead;

// Whether `cp` lies in one of `count` sorted [first, last] pairs.
bool in_ranges(const std::uint32_t* pairs, std::size_t count, char32_t cp) {
    std::size_t low = 0, high = count;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (cp < pairs[2 * mid]) high = mid;
        else if (cp > pairs[2 * mid + 1]) low = mid + 1;
        else return true;
    }
    return false;
}

int combining_class(char32_t cp) {
    std::size_t low = 0, high = t::combining_class_count;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        const std::uint32_t* entry = t::combining_classes + 3 * mid;
        if (cp < entry[0]) high = mid;
        else if (cp > entry[1]) low = mid + 1;
        else return static_cast<int>(entry[2]);
    }
    return 0;
}

std::optional<std::u32string> decode_utf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) cp = lead;
        else if (lead >= 0xC2 && lead <= 0xDF) extra = 1, cp = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, cp = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, cp = lead & 0x07;
        else return std::nullopt;
        if (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = cp << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += 1 + static_cast<std::size_t>(extra);
    }
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void decompose(char32_t cp, std::u32string& out) {
    if (cp >= kHangulFirst && cp < kHangulFirst + kHangulCount) {
        const char32_t index = cp - kHangulFirst;
        out.push_back(kLeadFirst + index / kSyllablesPerLead);
        out.push_back(kVowelFirst + (index % kSyllablesPerLead) / kTrailCount);
        if (index % kTrailCount != 0) out.push_back(kTrailFirst + index % kTrailCount);
        return;
    }
    const std::uint32_t* keys_end = t::decomposition_keys + t::decomposition_count;
    const std::uint32_t* found = std::lower_bound(t::decomposition_keys, keys_end, static_cast<std::uint32_t>(cp));
    if (found == keys_end || *found != cp) {
        out.push_back(cp);
        return;
    }
    const std::size_t at = static_cast<std::size_t>(found - t::decomposition_keys);
    for (std::size_t k = t::decomposition_starts[at]; k < t::decomposition_starts[at + 1]; ++k)
        out.push_back(t::decomposition_pool[k]);
}

std::optional<char32_t> compose_pair(char32_t first, char32_t second) {
    if (first >= kLeadFirst && first < kLeadFirst + kLeadCount && second >= kVowelFirst &&
        second < kVowelFirst + kVowelCount)
        return kHangulFirst + ((first - kLeadFirst) * kVowelCount + (second - kVowelFirst)) * kTrailCount;
    if (first >= kHangulFirst && first < kHangulFirst + kHangulCount && (first - kHangulFirst) % kTrailCount == 0 &&
        second > kTrailFirst && second < kTrailFirst + kTrailCount)
        return first + (second - kTrailFirst);
    std::size_t low = 0, high = t::composition_count;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        const std::uint32_t* entry = t::compositions + 3 * mid;
        if (entry[0] < first || (entry[0] == first && entry[1] < second)) low = mid + 1;
        else if (entry[0] == first && entry[1] == second) return entry[2];
        else high = mid;
    }
    return std::nullopt;
}

std::u32string nfkc(const std::u32string& text) {
    std::u32string out;
    for (char32_t cp : text) decompose(cp, out);
    // Canonical order: marks of a run sorted by class, stably.
    for (std::size_t i = 0; i < out.size();) {
        if (combining_class(out[i]) == 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < out.size() && combining_class(out[end]) != 0) ++end;
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(end),
                         [](char32_t a, char32_t b) { return combining_class(a) < combining_class(b); });
        i = end;
    }
    // Composition: each mark joins the last starter unless blocked.
    std::u32string composed;
    std::optional<std::size_t> starter;
    int last_class = -1;
    for (char32_t cp : out) {
        const int cls = combining_class(cp);
        if (starter) {
            const bool blocked = last_class != -1 && (last_class == 0 || last_class >= cls);
            if (!blocked) {
                if (const auto joined = compose_pair(composed[*starter], cp)) {
                    composed[*starter] = *joined;
                    continue;
                }
            }
        }
        if (cls == 0) {
            starter = composed.size();
            last_class = -1;
        } else {
            last_class = cls;
        }
        composed.push_back(cp);
    }
    return composed;
}

}  // namespace

std::string saslprep(std::string_view password) {
    const std::string unchanged(password);
    if (std::all_of(password.begin(), password.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return unchanged;
    const auto decoded = decode_utf8(password);
    if (!decoded) return unchanged;
    std::u32string mapped;
    for (char32_t cp : *decoded) {
        // A code point in both lists (U+200B) is a space, as the server
        // maps it: the spaces are looked at first.
        if (in_ranges(t::spaces, t::spaces_size, cp)) mapped.push_back(U' ');
        else if (!in_ranges(t::dropped, t::dropped_size, cp)) mapped.push_back(cp);
    }
    // Nothing left: the server keeps such a password as it was typed.
    if (mapped.empty()) return unchanged;
    const std::u32string prepared = nfkc(mapped);
    bool right_to_left = false, left_to_right = false;
    for (char32_t cp : prepared) {
        if (in_ranges(t::prohibited, t::prohibited_size, cp)) return unchanged;
        right_to_left |= in_ranges(t::right_to_left, t::right_to_left_size, cp);
        left_to_right |= in_ranges(t::left_to_right, t::left_to_right_size, cp);
    }
    // Right-to-left text stands alone, and begins and ends with it.
    if (right_to_left && (left_to_right || !in_ranges(t::right_to_left, t::right_to_left_size, prepared.front()) ||
                          !in_ranges(t::right_to_left, t::right_to_left_size, prepared.back())))
        return unchanged;
    std::string out;
    for (char32_t cp : prepared) append_utf8(out, cp);
    return out;
}

}  // namespace dbhelper
