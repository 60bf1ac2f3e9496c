// Theme colour lookups over the application's resources.
#include <gtest/gtest.h>

#include <functional>

#include "yat/platform/xaml/driver.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/xaml/yat_xaml.h"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
using ::xaml::box_value;

// The red part tells the brushes apart, so a case proves which entry was found: brush(7) must come
// back as 0xFF070000.
mux::Media::SolidColorBrush brush(std::uint8_t red) { return mux::Media::SolidColorBrush({0xFF, red, 0, 0}); }

mux::ResourceDictionary theme_dictionary(const mux::ResourceDictionary& owner, const char16_t* name) {
    mux::ResourceDictionary theme;
    // The dictionary is a reference type, so entries the caller adds to the returned handle also
    // appear in the one inserted here.
    owner.ThemeDictionaries().Insert(box_value(name), theme);
    return theme;
}

// The Dark theme dictionary of a dictionary merged `depth` levels below `top`.
mux::ResourceDictionary nest(const mux::ResourceDictionary& top, int depth) {
    // Assigning `at` moves the handle one level down and copies no dictionary. With depth 0 the
    // loop is skipped and the Dark dictionary belongs to `top` itself.
    mux::ResourceDictionary at = top;
    for (int level = 0; level < depth; ++level) {
        mux::ResourceDictionary next;
        at.MergedDictionaries().Append(next);
        at = next;
    }
    return theme_dictionary(at, u"Dark");
}

// Each case builds the application's resources, then looks "K" up dark or light.
struct Case {
    const char* name;
    std::function<void(const mux::ResourceDictionary&)> build;
    int dark;
    // The return value expected of the lookup. Where it is 0, the colour below stays at its
    // default and is not compared.
    int found;
    std::uint32_t colour = 0;
};

TEST(Theme, ColourLookups) {
    const Case cases[] = {
        {"dark entry", [](auto& r) { theme_dictionary(r, u"Dark").Insert(box_value(u"K"), brush(1)); }, 1, 1, 0xFF010000},
        {"Default without Dark", [](auto& r) { theme_dictionary(r, u"Default").Insert(box_value(u"K"), brush(2)); }, 1, 1,
         0xFF020000},
        {"Default beside a Dark without the key",
         [](auto& r) {
             // The empty Dark dictionary is the point of this case: once one exists, Default is
             // not consulted, even for a key that Dark lacks.
             theme_dictionary(r, u"Dark");
             theme_dictionary(r, u"Default").Insert(box_value(u"K"), brush(3));
         },
         1, 0},
        {"light never uses Default", [](auto& r) { theme_dictionary(r, u"Default").Insert(box_value(u"K"), brush(4)); },
         0, 0},
        {"key outside theme dictionaries", [](auto& r) { r.Insert(box_value(u"K"), brush(5)); }, 1, 0},
        {"boxed colour is not a brush: merged dictionaries go on",
         [](auto& r) {
             mux::ResourceDictionary light = theme_dictionary(r, u"Light");
             // The value under "K" is a boxed string, so the key is found but gives no brush. The
             // search must then go on rather than stop at this hit.
             light.Insert(box_value(u"K"), box_value(u"not a colour"));
             mux::ResourceDictionary merged;
             theme_dictionary(merged, u"Light").Insert(box_value(u"K"), brush(6));
             // The second dictionary is merged into the Light dictionary, not into the resources,
             // and holds "K" in a Light dictionary of its own. The lookup therefore has to resolve
             // the theme again at that level.
             light.MergedDictionaries().Append(merged);
         },
         0, 1, 0xFF060000},
        {"depth 12 searched", [](auto& r) { nest(r, 12).Insert(box_value(u"K"), brush(7)); }, 1, 1, 0xFF070000},
        {"depth 13 not searched", [](auto& r) { nest(r, 13).Insert(box_value(u"K"), brush(8)); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own thread, and with it its own application, so no entry of one case
        // can be found by the next.
        yat::testing::on_fresh_thread([&] {
            mux::Application application;
            mux::ResourceDictionary resources;
            application.Resources(resources);
            c.build(resources);
            // An arbitrary preset, so that the check below can tell an untouched output from one
            // set to zero.
            std::uint32_t colour = 0x12345678;
            EXPECT_EQ(yat_xaml_theme_color("K", c.dark, &colour), c.found);
            EXPECT_EQ(colour, c.found ? c.colour : 0x12345678u);
            // A null key or a null output gives 0 even in the cases where "K" exists.
            EXPECT_EQ(yat_xaml_theme_color(nullptr, c.dark, &colour), 0);
            EXPECT_EQ(yat_xaml_theme_color("K", c.dark, nullptr), 0);
            // These handles must be let go before the thread's objects are released, as they would
            // otherwise still hold the application and its resources.
            application = nullptr;
            resources = nullptr;
            yat::platform::xaml::testing::release_thread_objects();
        });
    }
}

}  // namespace
