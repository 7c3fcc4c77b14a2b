#include "font_fixture.h"

#include <map>

namespace fixture {
namespace {

void u16(std::string& s, std::uint32_t v) {
    s += char(v >> 8);
    s += char(v);
}
void u32(std::string& s, std::uint32_t v) {
    u16(s, v >> 16);
    u16(s, v & 0xFFFF);
}

std::string simple_glyph(const Glyph& g) {
    std::string s;
    if (!g.composite.empty()) {
        u16(s, 0xFFFF);  // -1 contours
        s += std::string(8, '\0');
        return s + g.composite;
    }
    if (g.contours.empty()) return s;
    u16(s, std::uint32_t(g.contours.size()));
    s += std::string(8, '\0');  // bounding box, unused by the reader
    int end = -1;
    std::vector<Point> all;
    for (const auto& c : g.contours) {
        end += int(c.size());
        u16(s, std::uint32_t(end));
        all.insert(all.end(), c.begin(), c.end());
    }
    u16(s, 0);  // no instructions
    for (const Point& p : all) s += char(p.on ? 1 : 0);  // long coordinates only
    int last = 0;
    for (const Point& p : all) {
        u16(s, std::uint16_t(std::int16_t(p.x - last)));
        last = p.x;
    }
    last = 0;
    for (const Point& p : all) {
        u16(s, std::uint16_t(std::int16_t(p.y - last)));
        last = p.y;
    }
    if (s.size() % 2) s += '\0';
    return s;
}

std::string format4(const FontRecipe& recipe) {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> bmp;
    for (auto& m : recipe.map)
        if (m.first <= 0xFFFF) bmp.push_back(m);
    const std::uint32_t segs = std::uint32_t(bmp.size()) + 1;  // one segment per character, then 0xFFFF
    std::string s;
    u16(s, 4);
    u16(s, 16 + 8 * segs);
    u16(s, 0);
    u16(s, 2 * segs);
    s += std::string(6, '\0');
    for (auto& m : bmp) u16(s, m.first);
    u16(s, 0xFFFF);
    u16(s, 0);
    for (auto& m : bmp) u16(s, m.first);
    u16(s, 0xFFFF);
    for (auto& m : bmp) u16(s, (m.second - m.first) & 0xFFFF);
    u16(s, 1);
    for (std::uint32_t i = 0; i < segs; ++i) u16(s, 0);
    return s;
}

std::string format12(const FontRecipe& recipe) {
    std::string s;
    u16(s, 12);
    u16(s, 0);
    u32(s, 16 + 12 * std::uint32_t(recipe.map.size()));
    u32(s, 0);
    u32(s, std::uint32_t(recipe.map.size()));
    for (auto& m : recipe.map) {
        u32(s, m.first);
        u32(s, m.first);
        u32(s, m.second);
    }
    return s;
}

std::string cmap_table(const FontRecipe& recipe) {
    std::vector<std::pair<std::pair<int, int>, std::string>> subs;
    switch (recipe.cmap) {
    case CmapKind::Format4: subs.push_back({{3, 1}, format4(recipe)}); break;
    case CmapKind::Format12: subs.push_back({{3, 10}, format12(recipe)}); break;
    case CmapKind::Both:
        subs.push_back({{3, 1}, format4(recipe)});
        subs.push_back({{3, 10}, format12(recipe)});
        break;
    case CmapKind::MacOnly: subs.push_back({{1, 0}, format4(recipe)}); break;
    }
    std::string s;
    u16(s, 0);
    u16(s, std::uint32_t(subs.size()));
    std::uint32_t offset = 4 + 8 * std::uint32_t(subs.size());
    for (auto& sub : subs) {
        u16(s, sub.first.first);
        u16(s, sub.first.second);
        u32(s, offset);
        offset += std::uint32_t(sub.second.size());
    }
    for (auto& sub : subs) s += sub.second;
    return s;
}

}  // namespace

std::vector<Point> square(int x, int y, int size) {
    return {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}};
}

std::string build_font(const FontRecipe& recipe) {
    std::map<std::string, std::string> tables;
    std::string head(54, '\0');
    head[18] = char(recipe.units_per_em >> 8);
    head[19] = char(recipe.units_per_em);
    head[51] = 1;  // long loca
    tables["head"] = head;

    std::string hhea(36, '\0');
    hhea[4] = char(std::uint16_t(recipe.hhea_ascender) >> 8);
    hhea[5] = char(recipe.hhea_ascender);
    hhea[6] = char(std::uint16_t(recipe.hhea_descender) >> 8);
    hhea[7] = char(recipe.hhea_descender);
    hhea[34] = char(recipe.glyphs.size() >> 8);
    hhea[35] = char(recipe.glyphs.size());
    tables["hhea"] = hhea;

    std::string maxp(6, '\0');
    maxp[4] = char(recipe.glyphs.size() >> 8);
    maxp[5] = char(recipe.glyphs.size());
    tables["maxp"] = maxp;

    std::string os2(78, '\0');
    if (recipe.typo_metrics) os2[63] = char(0x80);
    os2[68] = char(900 >> 8);
    os2[69] = char(900 & 0xFF);
    os2[70] = char(std::uint16_t(-300) >> 8);
    os2[71] = char(std::uint16_t(-300) & 0xFF);
    tables["OS/2"] = os2;

    std::string glyf, loca, hmtx;
    for (const Glyph& g : recipe.glyphs) {
        u32(loca, std::uint32_t(glyf.size()));
        glyf += simple_glyph(g);
        u16(hmtx, g.advance);
        u16(hmtx, 0);
    }
    u32(loca, std::uint32_t(glyf.size()));
    tables["glyf"] = glyf;
    tables["loca"] = loca;
    tables["hmtx"] = hmtx;
    tables["cmap"] = cmap_table(recipe);

    const std::uint32_t base = recipe.collection ? 16 : 0;
    std::string font;
    u32(font, 0x00010000);
    u16(font, std::uint32_t(tables.size()));
    font += std::string(6, '\0');
    std::uint32_t offset = base + 12 + 16 * std::uint32_t(tables.size());
    std::string body;
    for (auto& [tag, data] : tables) {
        font += tag;
        u32(font, 0);
        u32(font, offset + std::uint32_t(body.size()));
        u32(font, std::uint32_t(data.size()));
        body += data;
        while (body.size() % 4) body += '\0';
    }
    font += body;
    if (!recipe.collection) return font;
    std::string ttc = "ttcf";
    u32(ttc, 0x00010000);
    u32(ttc, 1);
    u32(ttc, 16);
    return ttc + font;
}

}  // namespace fixture
