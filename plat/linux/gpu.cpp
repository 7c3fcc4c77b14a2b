#include "plat/gpu.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "plat/linux/sdl.h"

namespace plat {
namespace {

SDL_Rect to_sdl(core::Rect r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

// SDL_Renderer over the window (OpenGL through the system's driver where it
// starts, else SDL's own software rasteriser when that is allowed). The frame
// is drawn into a target texture and copied to the window on present. The
// window's record holds the renderer, so a software present after a failed
// GPU frame still reaches the same window.
class SdlGpu final : public GpuDevice {
public:
    SdlGpu(std::uint32_t window_id, SDL_Renderer* renderer, SDL_Window* own_window, std::string gl_name)
        : window_id_(window_id), renderer_(renderer), own_window_(own_window), gl_name_(std::move(gl_name)) {}

    ~SdlGpu() override {
        for (auto& [id, texture] : textures_) SDL_DestroyTexture(texture);
        if (target_) SDL_DestroyTexture(target_);
        if (sdl::Record* r = sdl::find(window_id_); r && r->renderer == renderer_) {
            if (r->texture) SDL_DestroyTexture(r->texture);
            r->texture = nullptr;
            r->texture_width = r->texture_height = 0;
            r->renderer = nullptr;
        }
        SDL_DestroyRenderer(renderer_);
        if (own_window_) SDL_DestroyWindow(own_window_);
    }

    std::string description() const override {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "SDL renderer";
        std::string text = std::string("SDL renderer ") + info.name;
        if (!gl_name_.empty()) text += " (" + gl_name_ + ")";
        return text;
    }

    bool filters_linearly() const override {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    }

    bool begin_frame(std::int32_t width, std::int32_t height, std::uint32_t clear_argb) override {
        width = std::max(width, 1);
        height = std::max(height, 1);
        if (!target_ || width != target_width_ || height != target_height_) {
            if (target_) SDL_DestroyTexture(target_);
            target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
            target_width_ = target_ ? width : 0;
            target_height_ = target_ ? height : 0;
            if (!target_) return false;
        }
        if (SDL_SetRenderTarget(renderer_, target_) != 0) return false;
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, Uint8(clear_argb >> 16), Uint8(clear_argb >> 8), Uint8(clear_argb),
                               Uint8(clear_argb >> 24));
        return SDL_RenderClear(renderer_) == 0;
    }

    GpuTexture create_texture(std::int32_t width, std::int32_t height, GpuFilter filter) override {
        if (width < 1 || height < 1) return 0;
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
        if (!t) return 0;
        SDL_SetTextureScaleMode(t, filter == GpuFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        const GpuTexture id = next_id_++;
        textures_[id] = t;
        return id;
    }

    bool update_texture(GpuTexture texture, core::Rect area, const std::uint32_t* texels,
                        std::int32_t pitch_texels) override {
        auto it = textures_.find(texture);
        if (it == textures_.end() || area.w <= 0 || area.h <= 0) return false;
        const SDL_Rect r = to_sdl(area);
        return SDL_UpdateTexture(it->second, &r, texels, pitch_texels * 4) == 0;
    }

    void destroy_texture(GpuTexture texture) override {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return;
        SDL_DestroyTexture(it->second);
        textures_.erase(it);
    }

    void draw(std::span<const GpuVertex> vertices, std::span<const std::uint32_t> indices, GpuTexture texture,
              core::Rect scissor, GpuBlend blend) override {
        if (vertices.empty() || indices.size() < 3 || scissor.w <= 0 || scissor.h <= 0) return;
        SDL_Texture* t = nullptr;
        if (texture != 0) {
            auto it = textures_.find(texture);
            if (it == textures_.end()) return;
            t = it->second;
        }
        const SDL_BlendMode mode = blend == GpuBlend::Over ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
        if (t) SDL_SetTextureBlendMode(t, mode);
        else SDL_SetRenderDrawBlendMode(renderer_, mode);
        const SDL_Rect clip = to_sdl(scissor);
        SDL_RenderSetClipRect(renderer_, &clip);

        colours_.resize(vertices.size());
        for (std::size_t k = 0; k < vertices.size(); ++k) {
            const std::uint32_t c = vertices[k].colour;
            colours_[k] = SDL_Color{Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)};
        }
        const int stride = static_cast<int>(sizeof(GpuVertex));
        // Without a texture SDL blends by the renderer's draw blend mode.
        SDL_RenderGeometryRaw(renderer_, t, &vertices[0].x, stride, colours_.data(), sizeof(SDL_Color),
                              &vertices[0].u, stride, static_cast<int>(vertices.size()), indices.data(),
                              static_cast<int>(indices.size()), 4);
    }

    std::vector<std::uint32_t> read_pixels(core::Rect area) override {
        if (!target_ || area.w <= 0 || area.h <= 0 || area.x < 0 || area.y < 0 ||
            area.x + area.w > target_width_ || area.y + area.h > target_height_)
            return {};
        std::vector<std::uint32_t> pixels(std::size_t(area.w) * std::size_t(area.h));
        SDL_RenderSetClipRect(renderer_, nullptr);
        const SDL_Rect r = to_sdl(area);
        if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, pixels.data(), area.w * 4) != 0)
            return {};
        return pixels;
    }

    bool present() override {
        if (!target_) return false;
        if (own_window_) return true;  // off-screen: the frame stays in the target
        if (SDL_SetRenderTarget(renderer_, nullptr) != 0) return false;
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
        const bool ok = SDL_RenderCopy(renderer_, target_, nullptr, nullptr) == 0;
        SDL_RenderPresent(renderer_);
        return ok;
    }

private:
    std::uint32_t window_id_;
    SDL_Renderer* renderer_;
    SDL_Window* own_window_;  // the hidden window of an off-screen device
    std::string gl_name_;     // the OpenGL renderer string, when OpenGL draws
    SDL_Texture* target_ = nullptr;
    std::int32_t target_width_ = 0, target_height_ = 0;
    std::unordered_map<GpuTexture, SDL_Texture*> textures_;
    GpuTexture next_id_ = 1;
    std::vector<SDL_Color> colours_;
};

// The OpenGL renderer string of the context an OpenGL renderer made
// current; empty for other renderers or when it cannot be read.
std::string opengl_renderer_name(const SDL_RendererInfo& info) {
    if (!info.name || std::string_view(info.name).substr(0, 6) != "opengl") return {};
    constexpr unsigned gl_renderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string || !SDL_GL_GetCurrentContext()) return {};
    const unsigned char* name = get_string(gl_renderer);
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

// Whether the machine has a device node a GPU driver draws through: the
// kernel's render and card nodes, or the nodes of NVIDIA's own driver.
// Without one, OpenGL can only rasterise on the CPU.
bool gpu_device_node_exists() {
    for (const char* folder : {"/dev/dri", "/dev"}) {
        DIR* dir = opendir(folder);
        if (!dir) continue;
        bool found = false;
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            const bool node = folder == std::string_view("/dev/dri")
                                  ? name.starts_with("card") || name.starts_with("renderD")
                                  : name.starts_with("nvidia");
            if (node) {
                found = true;
                break;
            }
        }
        closedir(dir);
        if (found) return true;
    }
    return false;
}

SDL_Renderer* make_renderer(SDL_Window* window, GpuOptions options, std::string& why, std::string& gl_name) {
    // Starting OpenGL only to find a CPU rasteriser behind it would load
    // that rasteriser (tens of megabytes) for nothing. A renderer named in
    // SDL_RENDER_DRIVER is tried as named.
    if (!options.allow_software_adapter && !std::getenv("SDL_RENDER_DRIVER") && !gpu_device_node_exists()) {
        why = "there is no GPU device";
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) why = SDL_GetError();
    // A renderer named by SDL_RENDER_DRIVER comes whatever the flags asked:
    // SDL's own rasteriser is no GPU, and neither is an OpenGL driver that
    // rasterises on the CPU.
    SDL_RendererInfo info{};
    const bool read = renderer && SDL_GetRendererInfo(renderer, &info) == 0;
    if (read) gl_name = opengl_renderer_name(info);
    if (renderer && !options.allow_software_adapter) {
        if (!read || (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
            why = "only a software renderer is there";
        } else if (names_software_rasteriser(gl_name)) {
            why = "OpenGL draws with the software rasteriser " + gl_name;
        }
        if (!why.empty()) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            gl_name.clear();
        }
    }
    if (!renderer && options.allow_software_adapter)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer && why.empty()) why = SDL_GetError();
    if (why.empty()) why = "no renderer";
    return renderer;
}

}  // namespace

std::expected<std::unique_ptr<GpuDevice>, std::string> open_gpu(WindowHandle window, GpuOptions options) {
    std::string why;
    if (!window) {
        if (!sdl::ensure_video()) return std::unexpected("the GPU is unavailable: there is no display");
        SDL_Window* hidden = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        if (!hidden) return std::unexpected(std::string("the GPU is unavailable: ") + SDL_GetError());
        std::string gl_name;
        SDL_Renderer* renderer = make_renderer(hidden, options, why, gl_name);
        if (!renderer) {
            SDL_DestroyWindow(hidden);
            return std::unexpected("the GPU is unavailable: " + why);
        }
        return std::make_unique<SdlGpu>(0, renderer, hidden, std::move(gl_name));
    }
    sdl::Record* r = sdl::find(window);
    if (!r) return std::unexpected("the GPU is unavailable: the window is gone");
    // A window has one SDL renderer: the software present's goes, with its texture.
    if (r->texture) SDL_DestroyTexture(r->texture);
    if (r->renderer) SDL_DestroyRenderer(r->renderer);
    r->texture = nullptr;
    r->texture_width = r->texture_height = 0;
    r->renderer = nullptr;

    std::string gl_name;
    SDL_Renderer* renderer = make_renderer(r->window, options, why, gl_name);
    if (!renderer) return std::unexpected("the GPU is unavailable: " + why);
    r->renderer = renderer;
    return std::make_unique<SdlGpu>(SDL_GetWindowID(r->window), renderer, nullptr, std::move(gl_name));
}

}  // namespace plat
