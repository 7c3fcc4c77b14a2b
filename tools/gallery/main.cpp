// ui_gallery: draws every widget family of the gallery in its states (rest,
// hover, pressed, keyboard focus, disabled, disabled under the pointer), in
// both themes and at 1x and 2x, into PNG files, one file per family, theme
// and scale, the states one above the other.
//
//   ui_gallery OUTPUT_FOLDER [FAMILY...]
//
// Named families (spaces as in their names) limit it to those.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/png.h"
#include "tools/gallery/gallery.h"
#include "tools/gallery/picture.h"

namespace {

using namespace quorl;

constexpr float kWidth = 520;
constexpr float kHeight = 420;
constexpr int kSettleFrames = 3;

enum class State { Rest, Hover, Pressed, Focused, Disabled, DisabledHover };
constexpr State kStates[] = {State::Rest, State::Hover, State::Pressed, State::Focused, State::Disabled,
                             State::DisabledHover};

// The centre of the first pressable part of the last frame, in pixels.
bool first_control(const Ctx& ctx, float& x, float& y) {
    for (const HitRect& h : ctx.hits)
        if (h.flags & kClick) {
            x = (h.x + h.width / 2) * ctx.ui_scale;
            y = (h.y + h.height / 2) * ctx.ui_scale;
            return true;
        }
    return false;
}

// The rows of the frame the gallery used, in pixels: the page and any popup
// over it (the children of the frame's and the layers' roots), within the
// window.
std::int32_t used_rows(const Ctx& ctx) {
    float bottom = 0;
    for (const Node& n : ctx.nodes)
        if (n.parent >= 0 && ctx.nodes[std::size_t(n.parent)].parent < 0) bottom = std::max(bottom, n.y + n.h);
    return std::int32_t(std::ceil(std::min(bottom + 12, ctx.window_height) * ctx.ui_scale));
}

gallery::Picture draw_state(const gallery::Family& family, bool dark, float scale, State state) {
    Ctx ctx(CtxConfig{.dark = dark});
    gallery::PictureTaker camera(ctx);
    ctx.window_width = family.window_width > 0 ? family.window_width : kWidth;
    ctx.window_height = family.window_height > 0 ? family.window_height : kHeight;
    ctx.ui_scale = scale;
    ctx.theme.motion_scale = 0;
    auto data = gallery::make_data();
    const bool disabled = state == State::Disabled || state == State::DisabledHover;
    auto frame = [&] {
        begin_frame(ctx, 1.0f / 60);
        gallery::draw_gallery(ctx, *data, disabled, family.name);
        end_frame(ctx);
    };
    for (int i = 0; i < kSettleFrames; ++i) frame();
    float x = 0, y = 0;
    const bool pointed = state == State::Hover || state == State::Pressed || state == State::DisabledHover;
    if (pointed && first_control(ctx, x, y)) {
        mouse_move(ctx, std::int32_t(x), std::int32_t(y), scale);
        if (state == State::Pressed) mouse_button(ctx, 0, true, std::int32_t(x), std::int32_t(y), scale);
    }
    if (state == State::Focused) key_press(ctx, kKeyTab, 0);
    for (int i = 0; i < kSettleFrames; ++i) frame();
    return camera.take(ctx, used_rows(ctx));
}

bool write(const std::filesystem::path& path, const gallery::Picture& p) {
    const auto png = render::encode_png(p.rgba, std::uint32_t(p.width), std::uint32_t(p.height), std::size_t(p.width) * 4);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_gallery OUTPUT_FOLDER [FAMILY...]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "ui_gallery: cannot make the folder %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    int written = 0;
    const std::vector<std::string_view> wanted(argv + 2, argv + argc);
    for (const gallery::Family& family : gallery::families()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), family.name) == wanted.end()) continue;
        for (bool dark : {false, true})
            for (float scale : {1.0f, 2.0f}) {
                std::vector<gallery::Picture> states;
                for (State state : kStates) states.push_back(draw_state(family, dark, scale, state));
                std::string name(family.name);
                for (char& c : name)
                    if (c == ' ') c = '-';
                name += dark ? "-dark" : "-light";
                name += scale > 1 ? "@2x.png" : ".png";
                const Colour gap = dark ? hex(0x000000) : hex(0xcccccc);
                std::vector<gallery::Picture> spaced;
                for (const gallery::Picture& p : states) {
                    spaced.push_back(p);
                    gallery::Picture line;
                    line.width = 1;
                    line.height = std::int32_t(2 * scale);
                    line.rgba.assign(std::size_t(line.height) * 4, 0);
                    for (std::size_t i = 0; i < line.rgba.size(); i += 4) {
                        line.rgba[i] = red_of(gap);
                        line.rgba[i + 1] = green_of(gap);
                        line.rgba[i + 2] = blue_of(gap);
                        line.rgba[i + 3] = 255;
                    }
                    spaced.push_back(line);
                }
                if (!write(folder / name, gallery::stack(spaced, gap))) {
                    std::fprintf(stderr, "ui_gallery: cannot write %s\n", (folder / name).string().c_str());
                    return 1;
                }
                ++written;
            }
    }
    std::printf("ui_gallery: %d pictures in %s\n", written, argv[1]);
    return 0;
}
