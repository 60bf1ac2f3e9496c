// What the drawing tests share: display lists written record by record, and
// rendering one through the offscreen render, read back from the bitmap cache.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/bitmap_cache.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/xaml/yat_xaml.h"

namespace drawing_tests {

namespace gfx = yat::platform::gfx;

struct List {
    std::vector<double> values;
    std::vector<std::string> texts;
    List& rec(double code, double f1 = 0, double f2 = 0, double f3 = 0, double f4 = 0, double f5 = 0, double f6 = 0,
              double f7 = 0, double f8 = 0) {
        values.insert(values.end(), {code, f1, f2, f3, f4, f5, f6, f7, f8});
        return *this;
    }
    List& text(std::string t) {
        texts.push_back(std::move(t));
        return *this;
    }
    std::string joined() const {
        std::string out;
        for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "\x1F" : "") + texts[i];
        return out;
    }
};

constexpr double red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;

// The picture the offscreen render stores, decoded with the platform's libpng
// codec; its pixels un-premultiplied by `color_at`.
inline gfx::Surface render(const List& list, std::uint32_t width = 40, std::uint32_t height = 40, double scale = 1,
                           std::uint64_t key = 0xD1A) {
    std::string strings = list.joined();
    int result = yat_xaml_canvas_bitmap(key, list.values.data(), static_cast<std::int32_t>(list.values.size()),
                                        strings.c_str(), width, height, scale);
    EXPECT_EQ(result, 0);
    auto decoded = gfx::decode_image(yat::xaml::bitmap_cache().at(key));
    EXPECT_TRUE(decoded);
    yat_xaml_image_release(key);
    return decoded ? std::move(*decoded) : gfx::Surface();
}

inline std::uint32_t at(const gfx::Surface& s, int x, int y) { return s.color_at(x, y).argb(); }

}  // namespace drawing_tests
