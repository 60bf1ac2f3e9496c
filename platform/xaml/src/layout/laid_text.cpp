/*
 * Answers a request for a text layout from a per-thread map keyed by the text, font and options,
 * and builds and keeps one when none matches. The map is bounded by its number of entries and by
 * the bytes of their texts; passing either bound empties it whole. Callers share ownership of a
 * layout, so one they still hold outlives that.
 */
#include "layout/laid_text.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace xaml::impl {

namespace gfx = yat::platform::gfx;

namespace {

// More layouts or texts than this and the thread's are dropped at once: the
// texts of a window's frames are far fewer, a scroll through a long list should
// not keep every row's, and a long text shown whole should not stay after it.
constexpr std::size_t kKeptLayouts = 1024;
// Counts the bytes of the texts alone, not what their layouts take.
constexpr std::size_t kKeptTextBytes = std::size_t{1} << 20;

struct Key {
    std::string text;
    gfx::FontSpec font;
    gfx::TextOptions options;

    // Decides which requests share a layout, so any font or option field that changes the result
    // has to be compared here.
    bool operator==(const Key& o) const {
        return text == o.text && font.family == o.font.family && font.size == o.font.size &&
               font.weight == o.font.weight && font.style == o.font.style &&
               options.max_width == o.options.max_width && options.wrapping == o.options.wrapping &&
               options.trimming == o.options.trimming && options.max_lines == o.options.max_lines &&
               options.character_spacing == o.options.character_spacing &&
               options.line_height == o.options.line_height;
    }
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = std::hash<std::string>{}(k.text);
        const auto mix = [&](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<std::string>{}(k.font.family));
        mix(std::hash<double>{}(k.font.size));
        mix(static_cast<std::size_t>(k.font.weight));
        mix(static_cast<std::size_t>(k.font.style));
        mix(std::hash<double>{}(k.options.max_width));
        // Two small enums share one word, the second shifted clear of the first. A collision costs
        // only time, as equality decides.
        mix(static_cast<std::size_t>(k.options.wrapping) | static_cast<std::size_t>(k.options.trimming) << 4);
        mix(static_cast<std::size_t>(k.options.max_lines));
        mix(std::hash<double>{}(k.options.character_spacing));
        mix(std::hash<double>{}(k.options.line_height));
        return h;
    }
};

// text_bytes is the sum of the text sizes of the keys in the map, so the two must change together.
struct Kept {
    std::unordered_map<Key, std::shared_ptr<const gfx::TextLayout>, KeyHash> layouts;
    std::size_t text_bytes = 0;
};

Kept& kept() {
    thread_local Kept kept;
    return kept;
}

}  // namespace

std::shared_ptr<const gfx::TextLayout> laid_text(std::string_view text, const gfx::FontSpec& font,
                                                 const gfx::TextOptions& options) {
    Key key{std::string(text), font, options};
    Kept& held = kept();
    if (auto found = held.layouts.find(key); found != held.layouts.end()) return found->second;
    auto laid = std::make_shared<const gfx::TextLayout>(key.text, font, options);
    // A text over the whole budget goes to the caller unkept; storing it would first throw out
    // every other layout.
    if (key.text.size() > kKeptTextBytes) return laid;
    if (held.layouts.size() >= kKeptLayouts || held.text_bytes + key.text.size() > kKeptTextBytes) {
        held.layouts.clear();
        held.text_bytes = 0;
    }
    // Counted before the insertion, because the key is moved from there.
    held.text_bytes += key.text.size();
    held.layouts.emplace(std::move(key), laid);
    return laid;
}

}  // namespace xaml::impl
