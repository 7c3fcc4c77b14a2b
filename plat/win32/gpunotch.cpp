/*
 * Shows frames drawn on the processor in a topmost, per-pixel transparent popup window through
 * Direct3D 11 and DirectComposition. open_gpu_notch creates the hidden window, lists the adapters
 * with a trial device on each usable one, and hands the chosen device to the object it returns.
 * Each present call uploads the pixels to a frame texture, copies that to the back buffer,
 * presents it, and then places and shapes the window. The swap chain, composition tree and frame
 * texture are made on first use, and the last placement is remembered so that an unchanged window
 * isn't touched again.
 */
#include "plat/gpunotch.h"

#include <windows.h>
#include <d3d11.h>
#include <dcomp.h>
#include <dxgi1_2.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "plat/adapters.h"
#include "plat/win32/popups.h"
#include "plat/win32/wide.h"
#include "plat/win32/d3dtexture.h"
#include "plat/win32/notchregion.h"
#include "plat/win32/window_state.h"

namespace plat {

using namespace win32;

namespace {

// An owned COM reference.
template <class T>
class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Com(Com&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Com& operator=(Com&& other) noexcept {
        // Without this test a self-move would release the reference and leave the pointer null.
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    ~Com() { reset(); }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    // Releases what is held before giving out the address, so passing an already filled member to
    // a creating call doesn't leak the old object. The pointer is null during that call and stays
    // null if the call stores nothing.
    T** put() {
        reset();
        return &p_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// With no redirection bitmap the window has no surface of its own, so what it shows comes from the
// composition tree alone. The other styles keep a click from activating it, keep it off the
// taskbar and place it above ordinary windows.
constexpr DWORD kGpuWindowStyle = WS_EX_NOACTIVATE | WS_EX_NOREDIRECTIONBITMAP | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
constexpr wchar_t kGpuWindowClass[] = L"tessaloo-notch-gpu";

HWND create_gpu_window() {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = notch_window_procedure;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
    wc.lpszClassName = kGpuWindowClass;
    RegisterClassExW(&wc);  // registered once; later calls fail harmlessly
    // Created without WS_VISIBLE and with no size: it first appears when place() runs after a
    // successful present.
    return CreateWindowExW(kGpuWindowStyle, kGpuWindowClass, kGpuWindowClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           module, nullptr);
}

struct Candidate {
    Com<ID3D11Device> device;
    Com<ID3D11DeviceContext> context;
};

// Every adapter the system lists, with a device made on each one worth it.
struct Enumerated {
    std::vector<AdapterInfo> adapters;
    std::vector<Candidate> devices;  // by the same index; empty where none was made
};

Enumerated enumerate_adapters() {
    Enumerated out;
    Com<IDXGIFactory1> factory;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), factory.put_void()))) return out;
    // The loop ends at the first index EnumAdapters1 refuses, which is how DXGI marks the end of
    // the list.
    for (UINT index = 0;; ++index) {
        Com<IDXGIAdapter1> adapter;
        if (FAILED(factory->EnumAdapters1(index, adapter.put()))) break;
        AdapterInfo info;
        Candidate candidate;
        DXGI_ADAPTER_DESC1 desc{};
        if (FAILED(adapter->GetDesc1(&desc))) {
            info.described = false;
        } else {
            // The description is a fixed array, so the search is bounded by the array's end and
            // doesn't rely on a terminating null.
            const std::size_t length = std::find(std::begin(desc.Description), std::end(desc.Description), L'\0') -
                                       std::begin(desc.Description);
            info.description = narrow(std::wstring_view(desc.Description, length));
            info.vendor = desc.VendorId;
            info.device = desc.DeviceId;
            info.software = (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0;
        }
        info.device_made = false;
        if (adapter_usable(info)) {
            // The driver type must be UNKNOWN when an explicit adapter is passed; any other type
            // makes the call fail. BGRA support matches the B8G8R8A8 format of the swap chain.
            const HRESULT made = D3D11CreateDevice(adapter.get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr,
                                                   D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0, D3D11_SDK_VERSION,
                                                   candidate.device.put(), nullptr, candidate.context.put());
            if (SUCCEEDED(made) && candidate.device) {
                info.device_made = true;
                D3D11_FEATURE_DATA_D3D11_OPTIONS2 options{};
                // Stays empty when the feature query fails, so adapter_integrated can tell "not
                // known" from "not unified" and still has the dedicated memory size to go by.
                std::optional<bool> unified;
                if (SUCCEEDED(candidate.device->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS2, &options,
                                                                   sizeof options)))
                    unified = options.UnifiedMemoryArchitecture != FALSE;
                info.integrated = adapter_integrated(unified, desc.DedicatedVideoMemory);
            }
        }
        // Both vectors grow by one for each adapter, even one that was refused or whose device
        // failed. If only successes were stored, the index from choose_adapter would pick the
        // wrong device.
        out.adapters.push_back(std::move(info));
        out.devices.push_back(std::move(candidate));
    }
    return out;
}

// Owns the window and every graphics object tied to it. DestroyWindow works only on the thread
// that created the window, so the object has to be destroyed on the thread that called
// open_gpu_notch.
class WindowsGpuNotch final : public GpuNotch {
public:
    WindowsGpuNotch(HWND window, std::string adapter, Candidate device)
        : window_(window), adapter_(std::move(adapter)), device_(std::move(device.device)),
          context_(std::move(device.context)) {}
    ~WindowsGpuNotch() override {
        // The composition objects let go of the swap chain before the window goes.
        visual_.reset();
        target_.reset();
        composition_.reset();
        swap_.reset();
        DestroyWindow(window_);
    }

    WindowHandle window() const override { return handle_of(window_); }
    std::string adapter() const override { return adapter_; }

    bool present(std::span<const std::uint32_t> pixels, std::int32_t width, std::int32_t height, ScreenPoint at,
                 const NotchOutline& outline) override {
        // A swap chain for composition can't have a zero side, so buffers and window are at least
        // 1 by 1. A frame of width 0 and height 30 needs no pixels, gives a 1 by 30 window, skips
        // the upload and shows only the transparent clear.
        const std::int32_t w = std::max(width, 1), h = std::max(height, 1);
        if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(std::max(height, 0)))
            return false;
        // make_swap_chain records the size it used, so the resize below is skipped on the call
        // that creates the chain.
        if (!swap_ && !make_swap_chain(w, h)) return false;
        if (w != swap_width_ || h != swap_height_) {
            // A count of 0 and an UNKNOWN format keep the existing buffer count and format. The
            // call fails while a back buffer is still referenced, which is why `back` below is a
            // local that is released on return.
            if (FAILED(swap_->ResizeBuffers(0, UINT(w), UINT(h), DXGI_FORMAT_UNKNOWN, 0))) return false;
            swap_width_ = w;
            swap_height_ = h;
            // CopyResource needs source and destination of equal size, so the old frame texture
            // can't outlive a resize. The next line makes one at the new size.
            frame_.reset();
        }
        if (!frame_ && !make_frame_texture()) return false;
        // The frame is drawn on the processor; its pixels are the target's.
        const FLOAT clear[4] = {0, 0, 0, 0};
        context_->ClearRenderTargetView(frame_view_.get(), clear);
        if (width > 0 && height > 0) {
            // Box ends are exclusive and a row is width * 4 bytes: a 200 by 30 frame fills x 0 to
            // 199 and y 0 to 29, reading 800 bytes per row with no padding.
            const D3D11_BOX box{0, 0, 0, UINT(width), UINT(height), 1};
            context_->UpdateSubresource(frame_.get(), 0, &box, pixels.data(), UINT(width) * 4, 0);
        }
        Com<ID3D11Texture2D> back;
        if (FAILED(swap_->GetBuffer(0, __uuidof(ID3D11Texture2D), back.put_void()))) return false;
        context_->CopyResource(back.get(), frame_.get());
        if (FAILED(swap_->Present(0, 0))) return false;
        // Placed only after the new frame was presented, so a failure above leaves the window's
        // position, shape and visibility as they were.
        place(at, w, h, outline);
        return true;
    }

    void hide() override {
        ShowWindow(window_, SW_HIDE);
        // Forgetting the placement makes the next place() call SetWindowPos again, which is what
        // shows the window. If it were kept, presenting at the same spot with the same outline
        // would leave the window hidden.
        placed_.reset();
        thread_state().notch_tracking = false;  // the next move starts leave tracking again
    }

private:
    bool make_swap_chain(std::int32_t w, std::int32_t h) {
        Com<IDXGIDevice> dxgi;
        Com<IDXGIAdapter> adapter;
        Com<IDXGIFactory2> factory;
        // Walks from the device to its adapter and on to the factory behind that adapter, since a
        // swap chain has to come from the factory its device belongs to.
        if (FAILED(device_->QueryInterface(__uuidof(IDXGIDevice), dxgi.put_void())) ||
            FAILED(dxgi->GetAdapter(adapter.put())) ||
            FAILED(adapter->GetParent(__uuidof(IDXGIFactory2), factory.put_void())))
            return false;
        DXGI_SWAP_CHAIN_DESC1 desc{};
        desc.Width = UINT(w);
        desc.Height = UINT(h);
        desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.Stereo = FALSE;
        desc.SampleDesc.Count = 1;
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = 2;
        // Composition swap chains accept only stretch scaling and a flip swap effect, and the flip
        // effect needs at least two buffers. Premultiplied alpha means that the colour channels
        // must already be scaled by alpha.
        desc.Scaling = DXGI_SCALING_STRETCH;
        desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
        desc.AlphaMode = DXGI_ALPHA_MODE_PREMULTIPLIED;
        if (FAILED(factory->CreateSwapChainForComposition(device_.get(), &desc, nullptr, swap_.put()))) return false;
        // Links the window to the target, the target to the root visual and the visual to the swap
        // chain. Nothing of this takes effect before Commit; later frames need only Present,
        // because the tree itself doesn't change.
        if (FAILED(DCompositionCreateDevice(dxgi.get(), __uuidof(IDCompositionDevice), composition_.put_void())) ||
            FAILED(composition_->CreateTargetForHwnd(window_, TRUE, target_.put())) ||
            FAILED(composition_->CreateVisual(visual_.put())) || FAILED(visual_->SetContent(swap_.get())) ||
            FAILED(target_->SetRoot(visual_.get())) || FAILED(composition_->Commit()))
            return false;
        swap_width_ = w;
        swap_height_ = h;
        return true;
    }

    bool make_frame_texture() {
        const D3D11_TEXTURE2D_DESC d = win32::drawing_texture_desc(swap_width_, swap_height_);
        if (FAILED(device_->CreateTexture2D(&d, nullptr, frame_.put()))) return false;
        if (FAILED(device_->CreateRenderTargetView(frame_.get(), nullptr, frame_view_.put()))) {
            // present() tests only frame_, so it must not stay set without a matching view.
            // Clearing it makes the next call try both again.
            frame_.reset();
            return false;
        }
        return true;
    }

    // The window moves and its region is rebuilt only when what they are
    // made from changed.
    void place(ScreenPoint at, std::int32_t w, std::int32_t h, const NotchOutline& outline) {
        const Placement wanted{at.x, at.y, w, h, outline};
        // After hide() or before the first frame placed_ is empty, so this shortcut can't skip
        // showing the window.
        if (placed_ && *placed_ == wanted) return;
        const bool moved = !placed_ || placed_->x != at.x || placed_->y != at.y || placed_->w != w || placed_->h != h;
        if (moved)
            SetWindowPos(window_, HWND_TOPMOST, at.x, at.y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        // Also reached when only the outline changed; the window then keeps its position and just
        // gets a new shape.
        SetWindowRgn(window_, notch_region(w, h, outline), FALSE);  // the window owns the region now
        placed_ = wanted;
    }

    struct Placement {
        std::int32_t x = 0, y = 0, w = 0, h = 0;
        NotchOutline outline;
        friend bool operator==(const Placement&, const Placement&) = default;
    };

    HWND window_;
    std::string adapter_;
    Com<ID3D11Device> device_;
    Com<ID3D11DeviceContext> context_;
    Com<IDXGISwapChain1> swap_;
    Com<IDCompositionDevice> composition_;
    Com<IDCompositionTarget> target_;
    Com<IDCompositionVisual> visual_;
    Com<ID3D11Texture2D> frame_;
    Com<ID3D11RenderTargetView> frame_view_;
    // Size of the swap chain's buffers, which the frame texture is made to match.
    std::int32_t swap_width_ = 0, swap_height_ = 0;
    // Where and in what shape the window was last shown; empty while it is hidden or not yet
    // shown.
    std::optional<Placement> placed_;
};

}  // namespace

std::unique_ptr<GpuNotch> open_gpu_notch() {
    HWND window = create_gpu_window();
    if (!window) return nullptr;
    Enumerated found = enumerate_adapters();
    const std::optional<std::size_t> chosen = choose_adapter(found.adapters);
    // Until the notch object exists nothing else owns the window, so this path has to destroy it.
    if (!chosen) {
        DestroyWindow(window);
        return nullptr;
    }
    // The other devices are released with `found`.
    return std::make_unique<WindowsGpuNotch>(window, found.adapters[*chosen].description,
                                             std::move(found.devices[*chosen]));
}

}  // namespace plat
