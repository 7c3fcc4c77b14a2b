/*
 * Loads the faces that notes are measured and drawn with on first use, and answers the layout's
 * measuring calls from them. Advances come from the styled face, line height and ascent from the
 * regular one. A miss may empty the cache, so a face reference must not be held across a later
 * lookup.
 */
#include "space/notes/noteface.h"

#include <cmath>
#include <limits>

namespace notes {

std::uint32_t note_face_size_key(float pixels) {
    const double eighths = std::floor(double(pixels) * 8.0);
    if (!(eighths > 0)) return 0;  // negative sizes and NaN
    if (eighths >= double(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(eighths);
}

std::unique_ptr<NoteFace> load_note_face(float pixels, bool bold, bool italic) {
    auto face = std::make_unique<NoteFace>();
    face->font = render::load_ui_font(pixels, bold, italic);
    face->m_advance = face->font.cell_width;
    face->line_height = face->font.line_height;
    face->ascent = face->font.ascent;
    return face;
}

NoteFaceCache::NoteFaceCache(Loader loader) : loader_(loader ? loader : &load_note_face) {}

NoteFace& NoteFaceCache::face_for(float pixels, std::uint8_t style) {
    style &= 3;
    // Sizes within one eighth share the face loaded first: 12.5 and 12.6 pixels both give 100, so
    // their bold key is 100 * 256 + 1.
    const std::uint64_t key = std::uint64_t(note_face_size_key(pixels)) << 8 | style;
    if (auto hit = faces_.find(key); hit != faces_.end()) return *hit->second;
    if (faces_.size() > max_note_faces) faces_.clear();
    std::unique_ptr<NoteFace> face = loader_(pixels, style & 1, style & 2);
    // The nested call has style 0, so it goes no deeper.
    if (style != 0) face->ascent = face_for(pixels, 0).ascent;
    return *faces_.emplace(key, std::move(face)).first->second;
}

float NoteFaceCache::advance(std::uint32_t code, float pixels, std::uint8_t style) {
    NoteFace& face = face_for(pixels, style);
    return render::cached_glyph(face.font, code, false, false).advance;
}

std::int32_t NoteFaceCache::line_height(float pixels) { return face_for(pixels, 0).line_height; }

std::int32_t NoteFaceCache::ascent(float pixels) { return face_for(pixels, 0).ascent; }

}  // namespace notes
