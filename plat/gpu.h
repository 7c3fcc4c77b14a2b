#pragma once
// A window's GPU device: an off-screen frame target the size of the frame,
// textures, indexed triangles with a scissor, read-back and present (the
// target copied to the window). Drawing what a frame holds is the renderer's
// job (render/gpu.h); this is the device under it.
//
// Colours of vertices and texels are straight (not premultiplied): the
// device blends source-over with the source's alpha, which gives the same
// pixels as premultiplied source-over of the premultiplied colour.
// UI thread only.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/rect.h"
#include "plat/window_handle.h"

namespace plat {

struct GpuVertex {
    float x = 0, y = 0;            // target pixels, origin top-left
    std::uint32_t colour = 0;      // straight B, G, R, A: 0xAARRGGBB
    float u = 0, v = 0;            // 0..1 across the texture
};

// 0 is no texture: triangles then take the vertex colour alone.
using GpuTexture = std::uint32_t;

enum class GpuBlend : std::uint8_t {
    Over,     // source-over by the source alpha
    Replace,  // the source replaces what lies under it
};

enum class GpuFilter : std::uint8_t { Nearest, Linear };

class GpuDevice {
public:
    virtual ~GpuDevice() = default;

    // What drives the device, for the log line and the settings page.
    virtual std::string description() const = 0;

    // False when Linear textures are sampled as Nearest anyway (a software
    // rasteriser): scaled textures are then best drawn elsewhere.
    virtual bool filters_linearly() const { return true; }

    // Makes the target width x height (at least 1 x 1) and clears it to
    // 0xAARRGGBB. False when the target cannot be made.
    virtual bool begin_frame(std::int32_t width, std::int32_t height, std::uint32_t clear_argb) = 0;

    // Texels are 0xAARRGGBB words, straight alpha. 0 when the texture cannot be made.
    virtual GpuTexture create_texture(std::int32_t width, std::int32_t height, GpuFilter filter) = 0;
    virtual bool update_texture(GpuTexture texture, core::Rect area, const std::uint32_t* texels,
                                std::int32_t pitch_texels) = 0;
    virtual void destroy_texture(GpuTexture texture) = 0;

    // Indices count from the start of `vertices`; three a triangle.
    virtual void draw(std::span<const GpuVertex> vertices, std::span<const std::uint32_t> indices,
                      GpuTexture texture, core::Rect scissor, GpuBlend blend) = 0;

    // The target's pixels inside `area` (within the target), 0xAARRGGBB,
    // area.w a row; empty when the device cannot read back.
    virtual std::vector<std::uint32_t> read_pixels(core::Rect area) = 0;

    // Copies the target to the window and shows it. False when that failed
    // (the device is then best made anew).
    virtual bool present() = 0;
};

struct GpuOptions {
    // Accept a software adapter (a basic render driver, a software
    // rasteriser) when no hardware one is there.
    bool allow_software_adapter = false;
};

// Whether an OpenGL renderer string names a rasteriser that draws on the
// CPU (llvmpipe, softpipe, SwiftShader, Mesa's plain software rasterizer):
// such a device is a software adapter, however it presents itself.
bool names_software_rasteriser(std::string_view renderer);

// The message says in plain words why there is no GPU ("the GPU is
// unavailable: ..."); the caller then draws in software. Without a window
// (an empty handle) the device draws off-screen only: present shows nothing
// and succeeds.
std::expected<std::unique_ptr<GpuDevice>, std::string> open_gpu(WindowHandle window, GpuOptions options);

}  // namespace plat
