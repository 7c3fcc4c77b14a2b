#pragma once
// A rectangle of logical pixels: what layout gives a node, what a clip or a
// text area covers, where a painter draws.

namespace quorl {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace quorl
