// The software Direct3D objects the capture shares with the device: a texture
// is its pixels in memory, rows `pitch` bytes apart.
#pragma once

#include <vector>

#include "model/node.hpp"
#include "yat/platform/win32/counted.hpp"
#include "yat/platform/xaml/capture.hpp"

namespace xaml::impl {

struct Texture final : yat::platform::win32::Counted<ID3D11Texture2D> {
    explicit Texture(const D3D11_TEXTURE2D_DESC& desc);
    void GetDesc(D3D11_TEXTURE2D_DESC* out) override { *out = desc; }
    D3D11_TEXTURE2D_DESC desc;
    UINT pitch = 0;  // bytes a row, rounded up to 256 as drivers lay rows out
    std::vector<std::uint8_t> bytes;
    bool mapped = false;
};
// Every resource here is a Texture.
Texture& texture_of(ID3D11Resource* resource);
ID3D11Device* create_software_device();
// The Direct3D device behind a runtime device (no reference added).
ID3D11Device* device_of(const Windows::Graphics::DirectX::Direct3D11::IDirect3DDevice& device);
// A runtime surface holding a reference to `texture`.
Windows::Graphics::DirectX::Direct3D11::IDirect3DSurface make_surface(Texture* texture);

}  // namespace xaml::impl
