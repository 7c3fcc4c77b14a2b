#pragma once
// The GPU paths' textures: one BGRA level of the given size, here a render
// target that can be sampled (a texture only sampled drops the first).

#include <d3d11.h>

namespace plat::win32 {

inline D3D11_TEXTURE2D_DESC drawing_texture_desc(int width, int height) {
    D3D11_TEXTURE2D_DESC d{};
    d.Width = UINT(width);
    d.Height = UINT(height);
    d.MipLevels = 1;
    d.ArraySize = 1;
    d.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    d.SampleDesc.Count = 1;
    d.Usage = D3D11_USAGE_DEFAULT;
    d.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    return d;
}

}  // namespace plat::win32
