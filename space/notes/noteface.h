#pragma once
// The faces of the proportional UI font that notes are drawn and measured
// with, by pixel size and style, loaded once and kept while the notepad zoom
// changes. The cache is emptied when a miss finds it holding more than
// `max_note_faces`, so it never holds more than two faces beyond that.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "render/fonts.h"
#include "space/notes/notelayout.h"

namespace notes {

inline constexpr std::size_t max_note_faces = 48;

struct NoteFace {
    render::SizedFont font;
    // Whole pixels. A styled face has its regular face's ascent, so that
    // runs of mixed styles on one line share a baseline.
    std::int32_t m_advance = 0, line_height = 0, ascent = 0;
};

// The cache key of a size: eighths of a pixel, floored and saturated.
std::uint32_t note_face_size_key(float pixels);

class NoteFaceCache : public NoteMetrics {
public:
    using Loader = std::unique_ptr<NoteFace> (*)(float pixels, bool bold, bool italic);
    // The loader is `load_note_face` unless a test gives its own.
    explicit NoteFaceCache(Loader loader = nullptr);

    NoteFace& face_for(float pixels, std::uint8_t style);  // style: bit 0 bold, bit 1 italic
    std::size_t size() const { return faces_.size(); }

    float advance(std::uint32_t code, float pixels, std::uint8_t style) override;
    std::int32_t line_height(float pixels) override;
    std::int32_t ascent(float pixels) override;

private:
    Loader loader_;
    std::unordered_map<std::uint64_t, std::unique_ptr<NoteFace>> faces_;
};

// The system UI font's face of that style (the built-in faces and a
// synthetic bold where the system has none).
std::unique_ptr<NoteFace> load_note_face(float pixels, bool bold, bool italic);

}  // namespace notes
