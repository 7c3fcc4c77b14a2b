/*
 * Draws batches of textured, coloured triangles with Direct3D 11 into a texture of its own, then
 * copies the finished frame to a window or leaves it for reading back. open_gpu builds the device,
 * the fixed pipeline and, when there is a window, a swap chain; a step that fails comes back as a
 * message. A frame then runs begin_frame, a number of draw calls and present, with read_pixels
 * possible once the target exists. Callers know textures by number, and 0 stands for plain colour.
 * Draws share one vertex and one index buffer, refilled each time.
 */
#include "plat/gpu.h"

#include <windows.h>
#include <d3d11.h>
#include <d3dcompiler.h>
#include <dxgi1_2.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "plat/win32/d3dtexture.h"
#include "plat/win32/window_state.h"

namespace plat {
namespace {

// The Microsoft Basic Render Driver: Direct3D's software adapter.
constexpr UINT kBasicVendor = 0x1414;
constexpr UINT kBasicDevice = 0x8C;
constexpr UINT kMinBufferBytes = 4096;

// Releases a COM pointer it holds.
template <class T>
class Com {
public:
    Com() = default;
    ~Com() { reset(); }
    // A copy would hold the same pointer without a reference of its own, and both destructors
    // would release it.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    // Direct3D's create calls overwrite the pointer without looking at it, so the one held before
    // is released first. start relies on this when it fills device_ and context_ in a second
    // attempt.
    T** put() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Positions become clip space through the frame size; colours and texels are
// straight, so the blend multiplies by the source alpha.
constexpr char kShaderSource[] = R"(
cbuffer View : register(b0) { float4 size; };
struct VsIn { float2 pos : POS; float4 colour : COLOR; float2 uv : UV; };
struct PsIn { float4 pos : SV_Position; float4 colour : COLOR; float2 uv : UV; };
PsIn vs_main(VsIn i) {
    PsIn o;
    o.pos = float4(2.0 * i.pos.x / size.x - 1.0, 1.0 - 2.0 * i.pos.y / size.y, 0.0, 1.0);
    o.colour = i.colour.bgra;  // the bytes B, G, R, A read as four channels
    o.uv = i.uv;
    return o;
}
Texture2D tex : register(t0);
SamplerState smp : register(s0);
float4 ps_main(PsIn i) : SV_Target { return tex.Sample(smp, i.uv) * i.colour; }
)";

// Compiles one entry point of kShaderSource; the length leaves out the literal's closing zero. The
// compiler's messages go into a blob released on return, so the caller learns only whether it
// worked.
bool compile(const char* entry, const char* target, Com<ID3DBlob>& code) {
    Com<ID3DBlob> errors;
    return SUCCEEDED(D3DCompile(kShaderSource, sizeof(kShaderSource) - 1, "gpu", nullptr, nullptr, entry, target, 0, 0,
                                code.put(), errors.put()));
}

// Lives in place inside textures_, since its Com members can be neither copied nor moved. Erasing
// the map entry is what releases the texture and its view.
struct Texture {
    Com<ID3D11Texture2D> texture;
    Com<ID3D11ShaderResourceView> view;
    GpuFilter filter = GpuFilter::Linear;
};

class D3dGpu final : public GpuDevice {
public:
    std::string description() const override { return description_; }

    // Each step fails the whole; what was made is released by the members.
    std::expected<void, std::string> start(HWND window, bool allow_software) {
        const UINT flags = D3D11_CREATE_DEVICE_BGRA_SUPPORT;
        HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, flags, nullptr, 0,
                                       D3D11_SDK_VERSION, device_.put(), nullptr, context_.put());
        if (FAILED(hr) && allow_software)
            hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, flags, nullptr, 0, D3D11_SDK_VERSION,
                                   device_.put(), nullptr, context_.put());
        if (FAILED(hr)) return fail("no Direct3D 11 device could be made");

        // The device was made without naming an adapter, so the one Direct3D picked is found by
        // asking back from the device. It supplies the description and, for a window, the swap
        // chain factory.
        Com<IDXGIDevice> dxgi;
        Com<IDXGIAdapter> adapter;
        DXGI_ADAPTER_DESC desc{};
        if (FAILED(device_->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(dxgi.put()))) ||
            FAILED(dxgi->GetAdapter(adapter.put())) || FAILED(adapter->GetDesc(&desc)))
            return fail("the graphics adapter could not be asked");
        // A request for a hardware device can still be answered by the basic render driver, so
        // success above does not yet prove there is a real GPU.
        if (desc.VendorId == kBasicVendor && desc.DeviceId == kBasicDevice && !allow_software)
            return fail("only the basic render driver is there");
        char name[128] = {};
        WideCharToMultiByte(CP_UTF8, 0, desc.Description, -1, name, sizeof(name) - 1, nullptr, nullptr);
        description_ = std::string("Direct3D 11 on ") + name;

        if (auto pipeline = make_pipeline(); !pipeline) return pipeline;
        if (!window) return {};  // off-screen: no swap chain

        Com<IDXGIFactory2> factory;
        if (FAILED(adapter->GetParent(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(factory.put()))))
            return fail("the graphics adapter has no swap chain factory");
        RECT client{};
        GetClientRect(window, &client);
        // An empty client area, as a minimised window has, counts as 1 by 1. present compares
        // these two fields with the target's size, so they must match the buffers as made.
        swap_width_ = std::max<LONG>(client.right - client.left, 1);
        swap_height_ = std::max<LONG>(client.bottom - client.top, 1);
        DXGI_SWAP_CHAIN_DESC1 sc{};
        sc.Width = UINT(swap_width_);
        sc.Height = UINT(swap_height_);
        sc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        // The flip model used below takes neither multisampled buffers nor a single buffer, hence
        // one sample and two buffers.
        sc.SampleDesc.Count = 1;
        sc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        sc.BufferCount = 2;
        sc.Scaling = DXGI_SCALING_NONE;
        sc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
        sc.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
        if (FAILED(factory->CreateSwapChainForHwnd(device_.get(), window, &sc, nullptr, nullptr, swap_.put())))
            return fail("the window's swap chain could not be made");
        // Keeps DXGI from watching the window's messages and from going full screen on Alt+Enter.
        factory->MakeWindowAssociation(window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);
        return {};
    }

    // Must succeed before the frame's other calls: draw, read_pixels and present give up while
    // target_ is empty. The target is remade only when the size changes; the swap chain is left
    // alone until present.
    bool begin_frame(std::int32_t width, std::int32_t height, std::uint32_t clear_argb) override {
        width = std::max(width, 1);
        height = std::max(height, 1);
        if (!target_ || width != target_width_ || height != target_height_) {
            target_view_.reset();
            target_.reset();
            // read_pixels copies the whole target into the staging texture, which needs equal
            // sizes, so the old one goes too and is made again on demand.
            staging_.reset();
            // Zero matches no requested size, as those are at least 1, so if a creation below
            // fails the next begin_frame tries again.
            target_width_ = target_height_ = 0;
            const D3D11_TEXTURE2D_DESC d = win32::drawing_texture_desc(width, height);
            if (FAILED(device_->CreateTexture2D(&d, nullptr, target_.put())) ||
                FAILED(device_->CreateRenderTargetView(target_.get(), nullptr, target_view_.put())))
                return false;
            target_width_ = width;
            target_height_ = height;
            // The vertex shader divides by this size: at a width of 800, x = 200 becomes 2 * 200 /
            // 800 - 1 = -0.5 in clip space. The buffer keeps its contents, so it is written only
            // when the size changes.
            const float view[4] = {float(width), float(height), 0, 0};
            context_->UpdateSubresource(view_.get(), 0, nullptr, view, 0, 0);
        }
        // Direct3D wants red, green, blue, alpha as fractions: 0xFF336699 gives 0.2, 0.4, 0.6 and
        // 1.0.
        const float clear[4] = {float(clear_argb >> 16 & 0xFF) / 255.0f, float(clear_argb >> 8 & 0xFF) / 255.0f,
                                float(clear_argb & 0xFF) / 255.0f, float(clear_argb >> 24) / 255.0f};
        context_->ClearRenderTargetView(target_view_.get(), clear);
        return true;
    }

    // Returns 0 on failure, a number no texture ever gets. The texels are undefined until
    // update_texture has written them.
    GpuTexture create_texture(std::int32_t width, std::int32_t height, GpuFilter filter) override {
        if (width < 1 || height < 1) return 0;
        D3D11_TEXTURE2D_DESC d = win32::drawing_texture_desc(width, height);
        d.BindFlags = D3D11_BIND_SHADER_RESOURCE;  // sampled only, never drawn into
        const GpuTexture id = next_id_++;
        Texture& t = textures_[id];
        t.filter = filter;
        if (FAILED(device_->CreateTexture2D(&d, nullptr, t.texture.put())) ||
            FAILED(device_->CreateShaderResourceView(t.texture.get(), nullptr, t.view.put()))) {
            // Erasing the entry releases whatever was made before the failure; the number is
            // simply skipped.
            textures_.erase(id);
            return 0;
        }
        return id;
    }

    bool update_texture(GpuTexture texture, core::Rect a, const std::uint32_t* texels,
                        std::int32_t pitch_texels) override {
        auto it = textures_.find(texture);
        if (it == textures_.end() || a.w <= 0 || a.h <= 0 || a.x < 0 || a.y < 0) return false;
        // The box's right and bottom edges are exclusive: x = 8 with w = 16 covers columns 8 to 23
        // and gives a right edge of 24. The row pitch arrives in texels and is passed on in bytes,
        // four to a texel.
        const D3D11_BOX box{UINT(a.x), UINT(a.y), 0, UINT(a.x + a.w), UINT(a.y + a.h), 1};
        context_->UpdateSubresource(it->second.texture.get(), 0, &box, texels, UINT(pitch_texels) * 4, 0);
        return true;
    }

    // An unknown number is ignored, and a later draw with a destroyed one draws nothing.
    void destroy_texture(GpuTexture texture) override { textures_.erase(texture); }

    void draw(std::span<const GpuVertex> vertices, std::span<const std::uint32_t> indices, GpuTexture texture,
              core::Rect scissor, GpuBlend blend) override {
        if (!target_ || vertices.empty() || indices.size() < 3 || scissor.w <= 0 || scissor.h <= 0) return;
        // Without a texture the white one is sampled, so the shader's product is just the vertex
        // colour and one pixel shader serves both cases.
        ID3D11ShaderResourceView* view = white_view_.get();
        ID3D11SamplerState* sampler = linear_.get();
        if (texture != 0) {
            auto it = textures_.find(texture);
            if (it == textures_.end()) return;
            view = it->second.view.get();
            if (it->second.filter == GpuFilter::Nearest) sampler = nearest_.get();
        }
        // Both buffers are filled before any state is set, so a failure here skips the batch and
        // leaves the context's bindings as they were.
        if (!fill(vertex_buffer_, vertex_capacity_, D3D11_BIND_VERTEX_BUFFER, vertices.data(),
                  vertices.size() * sizeof(GpuVertex)) ||
            !fill(index_buffer_, index_capacity_, D3D11_BIND_INDEX_BUFFER, indices.data(),
                  indices.size() * sizeof(std::uint32_t)))
            return;

        // The state a batch needs is set anew on each call, so batches do not depend on what was
        // drawn before them, nor on present having unbound the target.
        ID3D11RenderTargetView* rtv = target_view_.get();
        context_->OMSetRenderTargets(1, &rtv, nullptr);
        const D3D11_VIEWPORT viewport{0, 0, float(target_width_), float(target_height_), 0, 1};
        context_->RSSetViewports(1, &viewport);
        // The edges are exclusive here as well, and the rectangle is in target pixels, the same
        // units as the vertex positions.
        const D3D11_RECT rect{scissor.x, scissor.y, scissor.x + scissor.w, scissor.y + scissor.h};
        context_->RSSetScissorRects(1, &rect);
        context_->RSSetState(rasterizer_.get());
        context_->OMSetBlendState(blend == GpuBlend::Over ? over_.get() : replace_.get(), nullptr, 0xFFFFFFFF);
        ID3D11Buffer* view_buffer = view_.get();
        context_->VSSetConstantBuffers(0, 1, &view_buffer);
        context_->IASetInputLayout(layout_.get());
        context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        ID3D11Buffer* vb = vertex_buffer_.get();
        const UINT stride = sizeof(GpuVertex), offset = 0;
        context_->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
        context_->IASetIndexBuffer(index_buffer_.get(), DXGI_FORMAT_R32_UINT, 0);
        context_->VSSetShader(vertex_shader_.get(), nullptr, 0);
        context_->PSSetShader(pixel_shader_.get(), nullptr, 0);
        context_->PSSetShaderResources(0, 1, &view);
        context_->PSSetSamplers(0, 1, &sampler);
        context_->DrawIndexed(UINT(indices.size()), 0, 0);
        // The context holds a reference to what is bound. Unbinding the view lets destroy_texture
        // give the texture up without waiting for another draw to replace it.
        ID3D11ShaderResourceView* none = nullptr;
        context_->PSSetShaderResources(0, 1, &none);
    }

    // Returns the rectangle's pixels row by row without padding, or an empty vector if it is
    // empty, reaches outside the target, or the copy cannot be made or mapped.
    std::vector<std::uint32_t> read_pixels(core::Rect a) override {
        if (!target_ || a.w <= 0 || a.h <= 0 || a.x < 0 || a.y < 0 || a.x + a.w > target_width_ ||
            a.y + a.h > target_height_)
            return {};
        // The CPU cannot map the render target itself, so a readable twin of the same size and
        // format is made on first use and kept for later calls.
        if (!staging_) {
            D3D11_TEXTURE2D_DESC d{};
            target_->GetDesc(&d);
            d.Usage = D3D11_USAGE_STAGING;
            d.BindFlags = 0;
            d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
            if (FAILED(device_->CreateTexture2D(&d, nullptr, staging_.put()))) return {};
        }
        context_->CopyResource(staging_.get(), target_.get());
        D3D11_MAPPED_SUBRESOURCE mapped{};
        // Mapping for reading waits until the GPU has finished the drawing and the copy, so this
        // call can stall.
        if (FAILED(context_->Map(staging_.get(), 0, D3D11_MAP_READ, 0, &mapped))) return {};
        std::vector<std::uint32_t> pixels(std::size_t(a.w) * std::size_t(a.h));
        // Rows are copied singly because RowPitch may be larger than the width in bytes. For x =
        // 10 and y = 5 the first row starts at 5 * RowPitch + 40.
        for (std::int32_t row = 0; row < a.h; ++row)
            std::memcpy(pixels.data() + std::size_t(row) * a.w,
                        static_cast<const std::uint8_t*>(mapped.pData) + std::size_t(a.y + row) * mapped.RowPitch +
                            std::size_t(a.x) * 4,
                        std::size_t(a.w) * 4);
        context_->Unmap(staging_.get(), 0);
        return pixels;
    }

    bool present() override {
        if (!target_) return false;
        if (!swap_) return true;  // off-screen: the frame stays in the target
        // CopyResource needs source and destination of the same size, so the buffers follow the
        // target. A resized window therefore takes effect only once begin_frame is given the new
        // size.
        if (target_width_ != swap_width_ || target_height_ != swap_height_) {
            context_->OMSetRenderTargets(0, nullptr, nullptr);
            // A count of 0 and the unknown format keep the buffers' number and format as they are.
            if (FAILED(swap_->ResizeBuffers(0, UINT(target_width_), UINT(target_height_), DXGI_FORMAT_UNKNOWN, 0)))
                return false;
            swap_width_ = target_width_;
            swap_height_ = target_height_;
        }
        // Held only for this call: ResizeBuffers fails while a reference to a back buffer is
        // outstanding.
        Com<ID3D11Texture2D> back;
        if (FAILED(swap_->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(back.put())))) return false;
        context_->CopyResource(back.get(), target_.get());
        // Not waiting for the vertical blank: the frame driver paces frames.
        return SUCCEEDED(swap_->Present(0, 0));
    }

private:
    static std::unexpected<std::string> fail(const char* why) {
        return std::unexpected(std::string("the GPU is unavailable: ") + why);
    }

    std::expected<void, std::string> make_pipeline() {
        // No minimum feature level is asked for when the device is made; one below 10.0 refuses
        // these shader model 4 programs, and start fails there.
        Com<ID3DBlob> vs, ps;
        if (!compile("vs_main", "vs_4_0", vs) || !compile("ps_main", "ps_4_0", ps))
            return fail("the shaders could not be compiled");
        if (FAILED(device_->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr,
                                               vertex_shader_.put())) ||
            FAILED(device_->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr,
                                              pixel_shader_.put())))
            return fail("the shaders could not be loaded");
        // The offsets must match GpuVertex: position at byte 0, colour at 8, texture coordinates
        // at 12. Colour 0xFF336699 lies in memory as 99 66 33 FF, so red is read as 0x99 until the
        // shader's swizzle puts 0x33 there.
        const D3D11_INPUT_ELEMENT_DESC elements[] = {
            {"POS", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            // 0xAARRGGBB words are the bytes B, G, R, A; the shader swizzles them.
            {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"UV", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        // The vertex shader's bytecode is passed because Direct3D checks these names against the
        // inputs of vs_main.
        if (FAILED(device_->CreateInputLayout(elements, 3, vs->GetBufferPointer(), vs->GetBufferSize(),
                                              layout_.put())))
            return fail("the vertex layout was refused");

        D3D11_BUFFER_DESC cb{};
        // One float4, the shader's size; constant buffers must be a multiple of 16 bytes.
        cb.ByteWidth = 16;
        cb.Usage = D3D11_USAGE_DEFAULT;
        cb.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        if (FAILED(device_->CreateBuffer(&cb, nullptr, view_.put()))) return fail("no constant buffer");

        D3D11_BLEND_DESC blend{};
        D3D11_RENDER_TARGET_BLEND_DESC& rt = blend.RenderTarget[0];
        rt.BlendEnable = TRUE;
        rt.SrcBlend = D3D11_BLEND_SRC_ALPHA;
        rt.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
        rt.BlendOp = D3D11_BLEND_OP_ADD;
        // Alpha is not multiplied by itself: a source alpha of 0.5 over an opaque pixel gives 0.5
        // + 1 * 0.5 = 1, so the target stays opaque. The colour's factor would give 0.75.
        rt.SrcBlendAlpha = D3D11_BLEND_ONE;
        rt.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
        rt.BlendOpAlpha = D3D11_BLEND_OP_ADD;
        rt.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
        if (FAILED(device_->CreateBlendState(&blend, over_.put()))) return fail("no blend state");
        // The same description with blending off writes the source as it is, alpha included.
        rt.BlendEnable = FALSE;
        if (FAILED(device_->CreateBlendState(&blend, replace_.put()))) return fail("no blend state");

        D3D11_RASTERIZER_DESC raster{};
        raster.FillMode = D3D11_FILL_SOLID;
        // Triangles are drawn whichever way they wind, so callers need not order their indices.
        raster.CullMode = D3D11_CULL_NONE;
        raster.DepthClipEnable = TRUE;
        // Without this the rectangle set in draw would have no effect.
        raster.ScissorEnable = TRUE;
        if (FAILED(device_->CreateRasterizerState(&raster, rasterizer_.put()))) return fail("no rasterizer state");

        D3D11_SAMPLER_DESC sampler{};
        sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
        // Clamping keeps linear filtering at an edge from mixing in texels of the opposite edge.
        sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        sampler.MaxAnisotropy = 1;
        sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
        sampler.MaxLOD = D3D11_FLOAT32_MAX;
        if (FAILED(device_->CreateSamplerState(&sampler, linear_.put()))) return fail("no sampler");
        sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
        if (FAILED(device_->CreateSamplerState(&sampler, nearest_.put()))) return fail("no sampler");

        const std::uint32_t white = 0xFFFFFFFFu;
        D3D11_TEXTURE2D_DESC d{};
        d.Width = d.Height = 1;
        d.MipLevels = d.ArraySize = 1;
        d.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        d.SampleDesc.Count = 1;
        d.Usage = D3D11_USAGE_DEFAULT;
        d.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        const D3D11_SUBRESOURCE_DATA data{&white, 4, 0};
        if (FAILED(device_->CreateTexture2D(&d, &data, white_.put())) ||
            FAILED(device_->CreateShaderResourceView(white_.get(), nullptr, white_view_.put())))
            return fail("no white texture");
        return {};
    }

    // Grows a dynamic buffer by powers of two and copies the bytes into it.
    bool fill(Com<ID3D11Buffer>& buffer, UINT& capacity, UINT bind, const void* bytes, std::size_t size) {
        // The limit is a power of two, so the doubling below stops there at the latest and cannot
        // overflow a UINT.
        if (size > 0x40000000u) return false;
        if (!buffer || capacity < size) {
            // For 5000 bytes this gives 8192; later batches up to that size reuse the buffer.
            UINT n = kMinBufferBytes;
            while (n < size) n *= 2;
            buffer.reset();
            // Stays 0 if the creation fails, so capacity never promises room in a buffer that is
            // not there.
            capacity = 0;
            D3D11_BUFFER_DESC d{};
            d.ByteWidth = n;
            d.Usage = D3D11_USAGE_DYNAMIC;
            d.BindFlags = bind;
            d.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
            if (FAILED(device_->CreateBuffer(&d, nullptr, buffer.put()))) return false;
            capacity = n;
        }
        D3D11_MAPPED_SUBRESOURCE mapped{};
        // Discarding hands out fresh memory while the GPU may still read the previous batch, so
        // each batch can start at offset 0 without waiting or spoiling earlier draws.
        if (FAILED(context_->Map(buffer.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return false;
        std::memcpy(mapped.pData, bytes, size);
        context_->Unmap(buffer.get(), 0);
        return true;
    }

    // Declared first, released last.
    Com<ID3D11Device> device_;
    Com<ID3D11DeviceContext> context_;
    Com<IDXGISwapChain1> swap_;
    LONG swap_width_ = 0, swap_height_ = 0;
    std::string description_;
    Com<ID3D11VertexShader> vertex_shader_;
    Com<ID3D11PixelShader> pixel_shader_;
    Com<ID3D11InputLayout> layout_;
    Com<ID3D11Buffer> view_;
    Com<ID3D11BlendState> over_, replace_;
    Com<ID3D11RasterizerState> rasterizer_;
    Com<ID3D11SamplerState> linear_, nearest_;
    Com<ID3D11Texture2D> white_;
    Com<ID3D11ShaderResourceView> white_view_;
    // The frame lives in target_, not in a back buffer, whose contents are discarded on
    // presenting, so read_pixels still works after present.
    Com<ID3D11Texture2D> target_, staging_;
    Com<ID3D11RenderTargetView> target_view_;
    std::int32_t target_width_ = 0, target_height_ = 0;
    Com<ID3D11Buffer> vertex_buffer_, index_buffer_;
    UINT vertex_capacity_ = 0, index_capacity_ = 0;
    std::unordered_map<GpuTexture, Texture> textures_;
    // Starts at 1 because 0 means no texture to draw and failure from create_texture.
    GpuTexture next_id_ = 1;
};

}  // namespace

// A null window handle asks for an off-screen device; a handle to a window that no longer exists
// is refused before any device is made. If start fails, the half-built device is released on
// return.
std::expected<std::unique_ptr<GpuDevice>, std::string> open_gpu(WindowHandle window, GpuOptions options) {
    HWND hwnd = win32::hwnd_of(window);
    if (hwnd && !IsWindow(hwnd)) return std::unexpected("the GPU is unavailable: the window is gone");
    auto device = std::make_unique<D3dGpu>();
    if (auto started = device->start(hwnd, options.allow_software_adapter); !started)
        return std::unexpected(started.error());
    return device;
}

}  // namespace plat
