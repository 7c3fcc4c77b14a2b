#pragma once
// Drawing quorl's draw lists on a GPU device, and the one renderer a window
// uses: GPU where one starts, the software renderer where not.
//
// The device draws plain textured triangles. Vertices of plain colour and of
// coverage-textured text go to it as they are; the shapes it has no shader
// for (rounded boxes with borders, shadows, images in rounded boxes) are
// drawn by the band rasteriser into a patch that the device composes in
// draw order, and a backdrop blur reads the target back, blurs it on the CPU
// and writes it again. So both paths give the same pixels.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "plat/gpu.h"
#include "plat/window_handle.h"
#include "render/atlas.h"
#include "render/band.h"
#include "render/canvas.h"
#include "render/record.h"
#include "render/software.h"
#include "ui/drawlist.h"

namespace render {

// What a triangle needs of the device, from its kind and its batch's texture.
enum class TriangleRoute : std::uint8_t {
    Plain,     // vertex colour alone
    Coverage,  // vertex colour times a one-channel texture's coverage
    Patch,     // drawn by the band rasteriser and composed
};
TriangleRoute route_of(const quorl::DrawVertex& first_vertex, const TextureSlot* texture);

// quorl's colour (A << 24 | B << 16 | G << 8 | R) as the device's 0xAARRGGBB.
std::uint32_t device_colour(std::uint32_t quorl_colour);

// A premultiplied 0xAARRGGBB pixel as straight alpha, rounded.
std::uint32_t unpremultiply(std::uint32_t pixel);

// Whole pixels of a batch clip, cut to the frame; empty when width or height <= 0.
core::Rect batch_scissor(const float clip[4], std::int32_t frame_width, std::int32_t frame_height);

// The 0..255 level of a recorded rounded rectangle at pixel (x, y): its
// alpha, and in the corners the share of the pixel inside the arc. The
// canvas's own rounded rectangle, so both paths agree.
std::uint32_t rounded_level(const RoundedCommand& command, std::int32_t x, std::int32_t y);

// Draws recorded commands on a canvas of pixels, as the canvas would have.
void replay_recorded(const Recorder& recorder, Canvas& canvas);

class GpuFrameDrawer {
public:
    explicit GpuFrameDrawer(plat::GpuDevice& device) : device_(device) {}
    ~GpuFrameDrawer();
    GpuFrameDrawer(const GpuFrameDrawer&) = delete;
    GpuFrameDrawer& operator=(const GpuFrameDrawer&) = delete;

    // Clears the target to the frame's clear colour, draws the recorded
    // commands (when given; the caller ends the recorded frame once it is
    // shown), then the lists over them. `slots` are the window's texture store (texture
    // id - 1). False when the device could not begin the frame.
    bool draw(const quorl::FrameDrawData& frame, std::span<const TextureSlot> slots,
              const Recorder* recorded = nullptr);

    const ShelfAtlas& atlas() const { return atlas_map_; }
    // Bitmaps drawn from a texture of their own (one-shot images, and bitmaps
    // larger than the atlas), and the times a full atlas was emptied.
    std::uint64_t single_images() const { return single_images_; }
    std::uint64_t atlas_resets() const { return atlas_resets_; }

    // How many times a texture's pixels crossed to the device; the same
    // generation never crosses twice.
    std::uint64_t texture_uploads() const { return uploads_; }

private:
    struct DeviceTexture {
        plat::GpuTexture texture = 0;
        std::uint64_t generation = 0;
        std::int32_t width = 0, height = 0;
    };

    plat::GpuTexture coverage_texture(std::uint64_t id, const TextureSlot& slot);
    void draw_batch(const quorl::DrawLists& lists, const quorl::Batch& batch, const TextureSlot* texture,
                    std::uint64_t texture_id, core::Rect scissor);
    void draw_patch(const quorl::DrawLists& lists, std::span<const std::uint32_t> triangle_indices,
                    const quorl::Batch& batch, core::Rect scissor);
    void blur(const quorl::Batch& batch);
    void draw_recorded(const Recorder& recorder);
    bool reset_atlas();
    void quad(core::Rect rect, const core::Rect& clip, std::uint32_t colour, float u0, float v0, float texture_size);
    void flush_quads();
    void draw_bitmap(const StoredBitmap& bitmap, std::int32_t x, std::int32_t y, const core::Rect& clip,
                     std::uint32_t colour, std::uint32_t id, bool stable);
    void bitmap_texels(const StoredBitmap& bitmap);
    bool ensure_patch_texture();
    void draw_patch_quad(core::Rect area, plat::GpuBlend blend);

    plat::GpuDevice& device_;
    std::unordered_map<std::uint64_t, DeviceTexture> textures_;
    plat::GpuTexture patch_ = 0;  // frame-sized, for patches and blurred backdrops
    std::int32_t patch_width_ = 0, patch_height_ = 0;
    std::int32_t frame_width_ = 0, frame_height_ = 0;
    std::span<const TextureSlot> slots_;
    std::uint64_t atlas_ = 0;
    std::uint64_t uploads_ = 0;
    std::vector<plat::GpuVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<std::uint32_t> texels_;
    plat::GpuTexture atlas_texture_ = 0;
    ShelfAtlas atlas_map_;
    AtlasSpot white_;  // one opaque white texel: fills sample it
    std::vector<plat::GpuVertex> quads_;  // pending quads over the atlas
    std::vector<std::uint32_t> quad_indices_;
    std::uint64_t single_images_ = 0, atlas_resets_ = 0;
};

// Which path the `gpu` setting asks for.
enum class GpuChoice : std::uint8_t {
    Off,          // always software
    Hardware,     // a hardware GPU, else software
    AnyAdapter,   // a hardware GPU, else a software adapter, else software
};

// The renderer of one window: one call draws a frame and shows it. With an
// empty window handle it draws off-screen only.
class WindowRenderer {
public:
    WindowRenderer(plat::WindowHandle window, std::shared_ptr<SoftwareRenderer> store, GpuChoice choice);
    ~WindowRenderer();

    // Draws the frame into the window and shows it: the recorded commands
    // (when given; emptied for the next frame) and the lists over them.
    // Never leaves the window blank: a GPU frame that fails is drawn again
    // in software.
    void draw(const quorl::FrameDrawData& frame, Recorder* recorded = nullptr);

    // Shows a CPU-drawn opaque frame of width x height pixels (blue in the
    // low byte, the top byte ignored). On the GPU only `dirty` crosses to
    // the device, into a frame texture kept from the last call (the whole
    // frame after a size change or a new device); in software the dirty
    // part is copied to the window. A failed GPU frame is shown in software.
    void show_pixels(std::span<const std::uint32_t> pixels, std::int32_t width, std::int32_t height,
                     core::Rect dirty);
    // Texels of CPU-drawn frames that crossed to the device so far.
    std::uint64_t frame_texels_sent() const { return frame_texels_sent_; }

    bool on_gpu() const { return gpu_ != nullptr; }
    // The device under the renderer, while it draws on the GPU.
    plat::GpuDevice* device() { return gpu_.get(); }
    // What drives the frames, for the log and settings ("software" or the device).
    std::string description() const;
    // The plain message of the last time the GPU could not be used, once:
    // empty after it was taken (the caller shows it as a notice).
    std::string take_notice();

    // The last frame drawn in software (0xAARRGGBB, premultiplied).
    std::span<const std::uint32_t> software_pixels() const { return pixels_; }

private:
    void open_device();
    void drop_device();
    void draw_software(const quorl::FrameDrawData& frame, Recorder* recorded);
    bool show_pixels_on_gpu(std::span<const std::uint32_t> pixels, std::int32_t width, std::int32_t height,
                            core::Rect dirty);

    plat::WindowHandle window_;
    std::shared_ptr<SoftwareRenderer> store_;
    GpuChoice choice_;
    std::unique_ptr<plat::GpuDevice> gpu_;
    std::unique_ptr<GpuFrameDrawer> drawer_;
    bool reopened_ = false;  // a failed device is made anew once, then software stays
    std::string notice_;
    std::vector<std::uint32_t> pixels_;
    // The last CPU-drawn frame on the device, and the rows on their way there.
    plat::GpuTexture frame_texture_ = 0;
    std::int32_t frame_width_ = 0, frame_height_ = 0;
    std::vector<std::uint32_t> frame_rows_;
    std::uint64_t frame_texels_sent_ = 0;
};

}  // namespace render
