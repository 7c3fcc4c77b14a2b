#include "font_fixture.h"

#include <algorithm>
#include <climits>

namespace fontfix {

void put16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void put32(Bytes& b, std::uint32_t v) {
    put16(b, static_cast<int>(v >> 16));
    put16(b, static_cast<int>(v & 0xFFFF));
}

void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

namespace {

void set16(Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

void pad4(Bytes& b) {
    while (b.size() % 4) b.push_back(0);
}

}  // namespace

Bytes sfnt(std::uint32_t magic, const std::vector<Table>& tables) {
    Bytes out;
    put32(out, magic);
    put16(out, static_cast<int>(tables.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    std::uint32_t offset = 12 + 16 * static_cast<std::uint32_t>(tables.size());
    for (const Table& t : tables) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t.tag[i]));
        put32(out, 0);
        put32(out, offset);
        put32(out, static_cast<std::uint32_t>(t.bytes.size()));
        offset += (static_cast<std::uint32_t>(t.bytes.size()) + 3) & ~3u;
    }
    for (const Table& t : tables) {
        append(out, t.bytes);
        pad4(out);
    }
    return out;
}

Bytes simple_glyph(const std::vector<Contour>& contours) {
    Bytes b;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (const Contour& c : contours) {
        for (const Pt& p : c) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    put16(b, static_cast<int>(contours.size()));
    put16(b, x0);
    put16(b, y0);
    put16(b, x1);
    put16(b, y1);
    int end = -1;
    for (const Contour& c : contours) {
        end += static_cast<int>(c.size());
        put16(b, end);
    }
    put16(b, 0);  // no instructions
    for (const Contour& c : contours) {
        for (const Pt& p : c) b.push_back(p.on ? 1 : 0);  // long coordinates
    }
    int last = 0;
    for (const Contour& c : contours) {
        for (const Pt& p : c) {
            put16(b, p.x - last);
            last = p.x;
        }
    }
    last = 0;
    for (const Contour& c : contours) {
        for (const Pt& p : c) {
            put16(b, p.y - last);
            last = p.y;
        }
    }
    if (b.size() % 2) b.push_back(0);
    return b;
}

Bytes composite_glyph(const Bytes& records) {
    Bytes b;
    put16(b, -1);
    for (int i = 0; i < 4; ++i) put16(b, 0);
    append(b, records);
    if (b.size() % 2) b.push_back(0);
    return b;
}

Bytes head_table(int units_per_em, int index_to_loc_format) {
    Bytes b(54, 0);
    set16(b, 0, 1);
    set16(b, 18, units_per_em);
    set16(b, 50, index_to_loc_format);
    return b;
}

Bytes hhea_table(int long_metrics) {
    Bytes b(36, 0);
    set16(b, 0, 1);
    set16(b, 4, 800);
    set16(b, 6, -200);
    set16(b, 34, long_metrics);
    return b;
}

Bytes maxp_table(int glyphs) {
    Bytes b;
    put32(b, 0x00005000);
    put16(b, glyphs);
    return b;
}

Bytes os2_table(int ascender, int descender, int line_gap) {
    Bytes b(78, 0);
    set16(b, 68, ascender);
    set16(b, 70, descender);
    set16(b, 72, line_gap);
    return b;
}

Bytes cmap_format4(const std::vector<Segment>& given) {
    std::vector<Segment> segments = given;
    segments.push_back(Segment{0xFFFF, 0xFFFF, 1, {}});
    const int count = static_cast<int>(segments.size());
    int search_range = 2, entry_selector = 0;
    while (search_range * 2 <= 2 * count) {
        search_range *= 2;
        ++entry_selector;
    }
    Bytes ids;
    std::vector<int> range_offsets;
    int ids_so_far = 0;
    for (int i = 0; i < count; ++i) {
        if (segments[i].ids.empty()) {
            range_offsets.push_back(0);
            continue;
        }
        range_offsets.push_back(2 * (count - i) + 2 * ids_so_far);
        for (int id : segments[i].ids) put16(ids, id);
        ids_so_far += static_cast<int>(segments[i].ids.size());
    }
    Bytes b;
    put16(b, 4);
    put16(b, 16 + 8 * count + static_cast<int>(ids.size()));
    put16(b, 0);
    put16(b, 2 * count);
    put16(b, search_range);
    put16(b, entry_selector);
    put16(b, 2 * count - search_range);
    for (const Segment& s : segments) put16(b, s.end);
    put16(b, 0);
    for (const Segment& s : segments) put16(b, s.start);
    for (const Segment& s : segments) put16(b, s.delta);
    for (int r : range_offsets) put16(b, r);
    append(b, ids);
    return b;
}

Bytes cmap_groups(int format, const std::vector<Group>& groups) {
    Bytes b;
    put16(b, format);
    put16(b, 0);
    put32(b, 16 + 12 * static_cast<std::uint32_t>(groups.size()));
    put32(b, 0);
    put32(b, static_cast<std::uint32_t>(groups.size()));
    for (const Group& g : groups) {
        put32(b, g.start);
        put32(b, g.end);
        put32(b, g.glyph);
    }
    return b;
}

Bytes cmap_table(const std::vector<Encoding>& encodings) {
    Bytes b;
    put16(b, 0);
    put16(b, static_cast<int>(encodings.size()));
    std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(encodings.size());
    for (const Encoding& e : encodings) {
        put16(b, e.platform);
        put16(b, e.encoding);
        put32(b, offset);
        offset += static_cast<std::uint32_t>(e.subtable.size());
    }
    for (const Encoding& e : encodings) append(b, e.subtable);
    return b;
}

Bytes kern_table(int coverage, const std::vector<KernPair>& pairs) {
    Bytes b;
    put16(b, 0);
    put16(b, 1);
    put16(b, 0);
    put16(b, 14 + 6 * static_cast<int>(pairs.size()));
    put16(b, coverage);
    put16(b, static_cast<int>(pairs.size()));
    put16(b, 0);
    put16(b, 0);
    put16(b, 0);
    for (const KernPair& p : pairs) {
        put16(b, p.left);
        put16(b, p.right);
        put16(b, p.value);
    }
    return b;
}

Bytes coverage_format1(const std::vector<int>& glyphs) {
    Bytes b;
    put16(b, 1);
    put16(b, static_cast<int>(glyphs.size()));
    for (int g : glyphs) put16(b, g);
    return b;
}

Bytes pair_pos1(const std::vector<int>& first_glyphs,
                const std::vector<std::vector<std::pair<int, int>>>& pair_sets, int value_format1) {
    const int sets = static_cast<int>(pair_sets.size());
    Bytes body;
    std::vector<int> set_offsets;
    const int header = 10 + 2 * sets;
    for (const auto& set : pair_sets) {
        set_offsets.push_back(header + static_cast<int>(body.size()));
        put16(body, static_cast<int>(set.size()));
        for (const auto& [second, value] : set) {
            put16(body, second);
            put16(body, value);
        }
    }
    const int coverage_offset = header + static_cast<int>(body.size());
    Bytes b;
    put16(b, 1);
    put16(b, coverage_offset);
    put16(b, value_format1);
    put16(b, 0);
    put16(b, sets);
    for (int o : set_offsets) put16(b, o);
    append(b, body);
    append(b, coverage_format1(first_glyphs));
    return b;
}

Bytes class_def1(int start, const std::vector<int>& classes) {
    Bytes b;
    put16(b, 1);
    put16(b, start);
    put16(b, static_cast<int>(classes.size()));
    for (int c : classes) put16(b, c);
    return b;
}

Bytes class_def2(const std::vector<std::vector<int>>& ranges) {
    Bytes b;
    put16(b, 2);
    put16(b, static_cast<int>(ranges.size()));
    for (const auto& r : ranges) {
        put16(b, r[0]);
        put16(b, r[1]);
        put16(b, r[2]);
    }
    return b;
}

Bytes pair_pos2(const std::vector<int>& covered, const Bytes& class1, const Bytes& class2,
                int class1_count, int class2_count, const std::vector<int>& values, int value_format1) {
    const int header = 16 + 2 * static_cast<int>(values.size());
    const Bytes coverage = coverage_format1(covered);
    Bytes b;
    put16(b, 2);
    put16(b, header);
    put16(b, value_format1);
    put16(b, 0);
    put16(b, header + static_cast<int>(coverage.size()));
    put16(b, header + static_cast<int>(coverage.size() + class1.size()));
    put16(b, class1_count);
    put16(b, class2_count);
    for (int v : values) put16(b, v);
    append(b, coverage);
    append(b, class1);
    append(b, class2);
    return b;
}

Bytes gpos_table(const std::vector<Lookup>& lookups) {
    Bytes list;
    const int count = static_cast<int>(lookups.size());
    put16(list, count);
    Bytes bodies;
    const int list_header = 2 + 2 * count;
    for (const Lookup& l : lookups) {
        put16(list, list_header + static_cast<int>(bodies.size()));
        Bytes lookup;
        const int subtables = static_cast<int>(l.subtables.size());
        put16(lookup, l.type);
        put16(lookup, 0);
        put16(lookup, subtables);
        int at = 6 + 2 * subtables;
        for (const Bytes& s : l.subtables) {
            put16(lookup, at);
            at += static_cast<int>(s.size());
        }
        for (const Bytes& s : l.subtables) append(lookup, s);
        append(bodies, lookup);
    }
    append(list, bodies);
    Bytes b;
    put16(b, 1);
    put16(b, 0);
    put16(b, 0);
    put16(b, 0);
    put16(b, 10);
    append(b, list);
    return b;
}

Bytes ttf(const TtfSpec& spec) {
    Bytes glyf, loca;
    for (const Bytes& g : spec.glyphs) {
        put32(loca, static_cast<std::uint32_t>(glyf.size()));
        append(glyf, g);
        pad4(glyf);
    }
    put32(loca, static_cast<std::uint32_t>(glyf.size()));
    Bytes hmtx;
    for (int a : spec.advances) {
        put16(hmtx, a);
        put16(hmtx, 0);
    }
    std::vector<std::pair<int, int>> chars = spec.chars;
    std::sort(chars.begin(), chars.end());
    std::vector<Segment> segments;
    for (const auto& [c, g] : chars) segments.push_back(Segment{c, c, g - c, {}});
    std::vector<Table> tables = {
        {"cmap", cmap_table({Encoding{3, 1, cmap_format4(segments)}})},
        {"glyf", glyf},
        {"head", head_table(spec.units_per_em, 1)},
        {"hhea", hhea_table(static_cast<int>(spec.advances.size()))},
        {"hmtx", hmtx},
        {"loca", loca},
        {"maxp", maxp_table(static_cast<int>(spec.glyphs.size()))},
    };
    tables.insert(tables.end(), spec.extra.begin(), spec.extra.end());
    return sfnt(kTrueType, tables);
}

Bytes cff_index(const std::vector<Bytes>& items) {
    Bytes b;
    put16(b, static_cast<int>(items.size()));
    if (items.empty()) return b;
    b.push_back(4);
    std::uint32_t offset = 1;
    put32(b, offset);
    for (const Bytes& item : items) {
        offset += static_cast<std::uint32_t>(item.size());
        put32(b, offset);
    }
    for (const Bytes& item : items) append(b, item);
    return b;
}

Cs& Cs::n(int v) {
    if (v >= -107 && v <= 107) {
        bytes.push_back(static_cast<std::uint8_t>(v + 139));
    } else {
        bytes.push_back(28);
        put16(bytes, v);
    }
    return *this;
}

Cs& Cs::fixed(double v) {
    bytes.push_back(255);
    put32(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 65536.0)));
    return *this;
}

Cs& Cs::op(int o) {
    bytes.push_back(static_cast<std::uint8_t>(o));
    return *this;
}

Cs& Cs::op2(int o) {
    bytes.push_back(12);
    bytes.push_back(static_cast<std::uint8_t>(o));
    return *this;
}

}  // namespace fontfix
