#pragma once
// Font measures for note tests: every character is half the pixel size wide
// (bold one pixel more), a line is 1.25 pixel sizes tall, the ascent one
// pixel size: 10 pixels give 5-pixel letters on 13-pixel lines.

#include "space/notes/notelayout.h"

namespace notes {

class FixedMetrics : public NoteMetrics {
public:
    float advance(std::uint32_t, float pixels, std::uint8_t style) override {
        return pixels / 2 + ((style & 1) ? 1.0f : 0.0f);
    }
    std::int32_t line_height(float pixels) override { return std::int32_t(pixels * 1.25f + 0.5f); }
    std::int32_t ascent(float pixels) override { return std::int32_t(pixels); }
};

}  // namespace notes
