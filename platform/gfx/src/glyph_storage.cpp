// Glyph storage kept for the next layout of the thread.
#include <algorithm>
#include <functional>
#include <vector>

#include "text_breaking.hpp"

namespace yat::platform::gfx::breaking {

namespace {

// Under it the allocator reuses its memory itself.
constexpr std::size_t worth_keeping = 4096;

// Room for four times the glyphs held, or more: worth giving back.
bool far_too_roomy(std::size_t glyphs, std::size_t capacity) {
    return capacity >= worth_keeping && capacity / 4 > glyphs;
}

// The storage of long lines' glyphs, kept for the thread's next layout: memory
// fresh from the system costs a page fault every 85 glyphs, more than laying
// them out, and a long text is laid out again at every change.
class KeptGlyphs {
public:
    static constexpr std::size_t most_kept = 4;
    static constexpr std::size_t most_glyphs = std::size_t{1} << 21;  // about 100 MB in all

    // Empty storage with room for `glyphs`: the smallest kept that has it, and
    // at most twice that, well short of what a line gives back.
    std::vector<TextLayout::Glyph> take(std::size_t glyphs) {
        auto fits = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->capacity() >= glyphs && it->capacity() / 2 <= glyphs &&
                (fits == kept_.end() || it->capacity() < fits->capacity()))
                fits = it;
        std::vector<TextLayout::Glyph> storage;
        if (fits != kept_.end()) {
            storage = std::move(*fits);
            kept_.erase(fits);
            storage.clear();
        }
        storage.reserve(glyphs);
        return storage;
    }

    // Keeps the storage when it is large enough to be worth it; the smallest go first.
    void give(std::vector<TextLayout::Glyph>&& storage) {
        if (storage.capacity() < worth_keeping || storage.capacity() > most_glyphs) return;
        kept_.push_back(std::move(storage));
        std::ranges::sort(kept_, std::greater{}, [](const auto& v) { return v.capacity(); });
        auto total = [&] {
            std::size_t glyphs = 0;
            for (const auto& v : kept_) glyphs += v.capacity();
            return glyphs;
        };
        while (kept_.size() > most_kept || total() > most_glyphs) kept_.pop_back();
    }

private:
    std::vector<std::vector<TextLayout::Glyph>> kept_;
};

// Trivially destructible, so still readable while the thread's other objects
// go: a layout destroyed after the storage went frees its glyphs itself.
thread_local KeptGlyphs* kept_glyphs = nullptr;
thread_local bool kept_glyphs_gone = false;

KeptGlyphs* kept() {
    if (kept_glyphs == nullptr && !kept_glyphs_gone) {
        struct Owner {
            ~Owner() {
                delete kept_glyphs;
                kept_glyphs = nullptr;
                kept_glyphs_gone = true;
            }
        };
        thread_local Owner owner;
        kept_glyphs = new KeptGlyphs;
    }
    return kept_glyphs;
}

}  // namespace

std::vector<TextLayout::Glyph> glyph_storage(std::size_t glyphs) {
    if (glyphs >= worth_keeping)
        if (KeptGlyphs* k = kept()) return k->take(glyphs);
    std::vector<TextLayout::Glyph> storage;
    storage.reserve(glyphs);
    return storage;
}

void give_glyph_storage(std::vector<TextLayout::Glyph>&& storage) {
    if (storage.capacity() >= worth_keeping)
        if (KeptGlyphs* k = kept()) k->give(std::move(storage));
}

void fit_glyph_storage(std::vector<TextLayout::Glyph>& glyphs) {
    if (!far_too_roomy(glyphs.size(), glyphs.capacity())) return;
    std::vector<TextLayout::Glyph> fitted = glyph_storage(glyphs.size() + glyphs.size() / 8);
    fitted.assign(glyphs.begin(), glyphs.end());
    std::swap(fitted, glyphs);
    give_glyph_storage(std::move(fitted));
}

}  // namespace yat::platform::gfx::breaking
