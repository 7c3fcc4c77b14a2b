/*
 * Adapts the software renderer to the texture interface that quorl calls, passing each create,
 * update and destroy straight on. The adapter shares ownership of the renderer, so the texture
 * slots live at least as long as the adapter, and its handles are the renderer's own ids.
 */
#include "render/texture_store.h"

namespace render {
namespace {

class SoftwareTextureStore final : public quorl::PlatformHook {
public:
    explicit SoftwareTextureStore(std::shared_ptr<SoftwareRenderer> renderer) : renderer_(std::move(renderer)) {}

    std::uint64_t create_texture(std::uint32_t width, std::uint32_t height, std::uint8_t bytes_per_pixel,
                                 const std::uint8_t* pixels) override {
        // quorl hands over whole textures: width * height * bytes_per_pixel bytes.
        const std::size_t size = std::size_t(width) * height * bytes_per_pixel;
        // A null pointer is passed on with size 0 and gives a texture of zero pixels.
        return renderer_->create_texture(width, height, bytes_per_pixel, pixels, pixels ? size : 0);
    }
    void update_texture(std::uint64_t handle, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                        const std::uint8_t* pixels, std::uint32_t stride) override {
        renderer_->update_texture(handle, x, y, w, h, pixels, stride);
    }
    void destroy_texture(std::uint64_t handle) override { renderer_->free_texture(handle); }

private:
    std::shared_ptr<SoftwareRenderer> renderer_;
};

}  // namespace

std::unique_ptr<quorl::PlatformHook> software_texture_store(std::shared_ptr<SoftwareRenderer> renderer) {
    return std::make_unique<SoftwareTextureStore>(std::move(renderer));
}

}  // namespace render
