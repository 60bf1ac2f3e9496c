// Named image and vector icon lookups over real files, the image constructors'
// chain as the shim sees it, and animation records.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "winui_test_support.hpp"
#include "yat/spec/animation.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/winui/images/images.hpp"
#include "yat/winui/styles/animation.hpp"
#include "yat/winui/styles/buttons.hpp"
#include "yat/winui/styles/containers.hpp"
#include "yat/winui/styles/encodings.hpp"
#include "yat/winui/styles/theme_observers.hpp"

namespace yat::winui {
namespace {

using testing::handle_of;
using testing::on_ui_thread;
using yat::testing::EnvGuard;
using yat::testing::TempDir;
namespace scripted = xaml::testing::scripted;

// The line break is there on purpose: it shows where icon text is sent as it is and where it has
// to be encoded.
const std::string star_icon = "<Path\nData=\"M0 0\"/>";
// The literal is split because D and a are hex digits, and the escape would otherwise read on past
// 1f.
const std::string star_line = "<Path\x1f" "Data=\"M0 0\"/>";

// Image and vector icon roots of the test's own, and no others from the environment.
class ImageFiles {
public:
    ImageFiles()
        : image_root_("YAT_IMAGE_ROOT", images.str()),
          raster_root_("YAT_VECTOR_RASTER_ROOT", std::nullopt),
          asset_root_("YAT_ASSET_ROOT", std::nullopt),
          vector_root_("YAT_VECTOR_XAML_ROOT", vectors.str()) {
        images.write("star.png");
        images.write("photo.jpg");
        vectors.write("star.xamlgeom", star_icon);
        vectors.write("broken.xamlgeom", "\xff\xfe");
        vectors.write("empty.xamlgeom", "");
        // A folder with an icon's name exists under the right path but has no text to read.
        std::filesystem::create_directories(vectors.path() / "folder.xamlgeom");
    }

    // Both folders are declared before the guards. They exist when the guards take their paths,
    // and they are removed after the guards have put the environment back.
    TempDir images{"winui-images"};
    TempDir vectors{"winui-vectors"};

private:
    EnvGuard image_root_, raster_root_, asset_root_, vector_root_;
};

TEST(WinuiImages, LookupsFindFilesByNameAndSuffixAndGiveNothingOtherwise) {
    const ImageFiles files;
    const std::string star = (files.images.path() / "star.png").string();
    struct Case {
        const char* name;
        std::string path;
        const char* file_name;
    };
    // A name works with or without its extension, and a suffix such as __light or __bold falls
    // back to the plain file. "../star" finds nothing although the root holds a star. For a miss
    // both lookups give an empty string, not an error.
    const Case cases[] = {
        {"star", star, "star.png"},
        {"star.png", star, "star.png"},
        {"star__light", star, "star.png"},
        {"star__bold", star, "star.png"},
        {"photo", (files.images.path() / "photo.jpg").string(), "photo.jpg"},
        {"missing", "", ""},
        {"../star", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image_path(c.name), c.path) << c.name;
        EXPECT_EQ(asset_file_name(c.name), c.file_name) << c.name;
    }

    // An empty file is a found icon with empty text, which differs from no icon at all.
    const std::pair<const char*, std::optional<std::string>> icons[] = {
        {"star", star_icon},
        {"empty", ""},
        {"broken", std::nullopt},  // not UTF-8
        {"folder", std::nullopt},  // cannot be read
        {"missing", std::nullopt},
    };
    for (const auto& [name, text] : icons) EXPECT_EQ(icon_text(name), text) << name;

    // Names are replaced by their files' text, with its line break as 0x1f. No name and a missing
    // icon both leave an empty line, so four entries always give three separators and the last
    // star stays fourth.
    EXPECT_EQ(icon_lines({std::string("star"), std::nullopt, std::string("missing"), std::string("star")}),
              star_line + "\n\n\n" + star_line);
}

TEST(WinuiImages, ButtonContentCarriesTheNamedIconsVectorText) {
    const ImageFiles files;
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        void* button = yat_xaml_button_new("", 0, nullptr);
        // One icon needs no separator, so its text goes out with the line break intact, unlike in
        // the lists. For the broken icon the name is still sent, with empty text beside it.
        set_button_content(testing::handle_of(button), "Star", spec::MenuImage::named("star"), false);
        set_button_content(testing::handle_of(button), "Broken", spec::MenuImage::named("broken"), true);
        yat_xaml_destroy(button);
    });
    // What the backend sent, without the shim's own calls for the icon.
    std::erase_if(trace, [](const std::string& line) { return !line.starts_with("yat_xaml_button_set_content("); });
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "yat_xaml_button_set_content(#1, \"Star\", \"\", \"star\", \"" + star_icon + "\", 0)",
                         "yat_xaml_button_set_content(#1, \"Broken\", \"\", \"broken\", \"\", 1)",
                     }));
}

// The chain for `name` with the constructors answering as told (null: nothing
// made), as the shim's trace lines with the path shortened to its file name.
struct Answers {
    // True makes the scripted constructor return a real container, false a null, which is how the
    // shim refuses.
    bool vector = false;
    bool asset = false;
};
// Runs the chain on the UI thread with both constructors scripted and returns what it asked of the
// shim, in order. The flags and the tint are passed through unchanged, so the expected lines can
// be compared literally.
std::vector<std::string> chain_calls(const ImageFiles& files, const char* name, std::int32_t flags, Answers answers,
                                     std::optional<spec::Color> tint = std::nullopt) {
    std::vector<std::string> trace;
    bool made_by_chain = false;
    on_ui_thread(trace, [&] {
        auto element = [](bool make) { return make ? yat_xaml_container_new() : nullptr; };
        scripted::yat_xaml_vector_image = [&](const char*, std::int32_t, std::uint32_t, std::int32_t) {
            return element(answers.vector);
        };
        scripted::yat_xaml_image_from_asset = [&](const char*, std::int32_t, std::uint32_t, std::int32_t) {
            return element(answers.asset);
        };
        void* made = make_named_image(name, 2, flags, tint);
        made_by_chain = made != nullptr;
        yat_xaml_destroy(made);
        // The scripts refer to this call's locals, so they are cleared before those go.
        scripted::yat_xaml_vector_image = nullptr;
        scripted::yat_xaml_image_from_asset = nullptr;
    });
    EXPECT_TRUE(made_by_chain);  // the plain load answers its stub element at the end
    const std::string root = files.images.str() + "/";
    std::vector<std::string> calls;
    for (std::string line : trace) {
        if (line.starts_with("yat_xaml_container_new") || line.starts_with("yat_xaml_destroy")) continue;
        // The temporary folder differs from run to run. Cutting it leaves "star.png" for a stable
        // comparison.
        if (const auto at = line.find(root); at != std::string::npos) line.erase(at, root.size());
        calls.push_back(line);
    }
    return calls;
}

// Each expectation is the whole list of calls, so an extra attempt fails just as a missing one
// does. No tint is sent as 0, and opaque red is 0xFFFF0000, or 4294901760. In the tinted case the
// refused vector is followed by the plain load, and the tint is then applied to the loaded
// element.
TEST(WinuiImages, TheChainTriesEachConstructorOnlyWhileNothingIsMade) {
    const ImageFiles files;
    // A vector icon that the shim draws ends the chain.
    EXPECT_EQ(chain_calls(files, "star", 1, {.vector = true}),
              (std::vector<std::string>{"yat_xaml_vector_image(\"" + star_icon + "\", 2, 0, 1)"}));
    // Not drawn: with a tint and no rendering the file is loaded as a template.
    EXPECT_EQ(chain_calls(files, "star", 1, {}, spec::Color::rgba(1, 0, 0, 1)),
              (std::vector<std::string>{"yat_xaml_vector_image(\"" + star_icon + "\", 2, 4294901760, 1)",
                                        "yat_xaml_image_load(\"star.png\", 2)",
                                        "yat_xaml_image_apply_tint(#1, 4294901760, 1)"}));
    // No icon text; rendering set: the asset, which the shim makes.
    EXPECT_EQ(chain_calls(files, "photo", 2, {.asset = true}),
              (std::vector<std::string>{"yat_xaml_image_from_asset(\"photo.jpg\", 2, 0, 2)"}));
    // The asset is refused: the plain load.
    EXPECT_EQ(chain_calls(files, "photo", 2, {}),
              (std::vector<std::string>{"yat_xaml_image_from_asset(\"photo.jpg\", 2, 0, 2)",
                                        "yat_xaml_image_load(\"photo.jpg\", 2)"}));
    // Flags 0 skip the asset; a missing file loads the empty path.
    EXPECT_EQ(chain_calls(files, "missing", 0, {}), (std::vector<std::string>{"yat_xaml_image_load(\"\", 2)"}));
}

TEST(WinuiAnimations, RecordsClampTheirTimesAndCarryTheSampledProgress) {
    EXPECT_FALSE(animation_for(std::nullopt));

    // Fractions are cut, so 250.9 gives 250. The cap is the largest signed 32-bit number, although
    // the result is unsigned: 4294967295 would fit and is still lowered. Negative times and NaN
    // become 0.
    const std::pair<double, std::uint32_t> times[] = {
        {250.9, 250}, {2147483647.0, 2147483647u}, {4294967295.0, 2147483647u}, {1e300, 2147483647u},
        {-5, 0},      {std::nan(""), 0},
    };
    for (const auto& [ms, wire] : times) EXPECT_EQ(shim_milliseconds(ms), wire) << ms;

    // A count too large for the signed field becomes 0 and is not capped: 2147483648 would turn
    // negative in 32 bits, and a capped count would not match the samples.
    const std::pair<std::size_t, std::int32_t> counts[] = {
        {0, 0}, {61, 61}, {2147483647u, 2147483647}, {2147483648u, 0}};
    for (const auto& [count, wire] : counts) EXPECT_EQ(shim_sample_count(count), wire) << count;

    spec::Animation transition;
    transition.curve = spec::AnimationCurve::EaseIn;
    transition.duration_ms = 100;  // six steps
    std::optional<ShimAnimation> animation = animation_for(transition);
    ASSERT_TRUE(animation);
    // The record points into samples that its owner holds. Moving the owner must leave that
    // pointer valid, which the comparison with the moved samples checks.
    const ShimAnimation moved = std::move(*animation);
    const YatAnim& record = *moved.get();
    EXPECT_EQ(record.delay_ms, 0u);
    EXPECT_EQ(record.duration_ms, 100u);
    EXPECT_EQ(record.repeat_count, 0u);
    EXPECT_EQ(record.autoreverses, 0u);
    // Six steps need seven samples, since both the start and the end are sent.
    ASSERT_EQ(record.sample_count, 7);
    ASSERT_EQ(record.samples, moved.samples().data());
    // The samples are time and progress pairs, and the progress alone goes into the record.
    const auto expected = spec::sample_animation(transition);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(record.samples[i], expected[i].second) << i;

    transition.duration_ms = 0;  // one step: start and end
    EXPECT_EQ(animation_for(transition)->get()->sample_count, 2);
}

TEST(WinuiAnimations, ASolidPaintChangeIsAnimatedByTheNodesTransition) {
    // The values are copied out during the call, so the checks below do not depend on the record
    // living longer. An empty duration means that a null record came in.
    struct Seen {
        std::uint32_t argb;
        std::optional<std::uint32_t> duration;
        std::vector<double> samples;
    };
    std::vector<Seen> seen;
    spec::Animation transition;
    transition.duration_ms = 50;
    on_ui_thread([&] {
        scripted::yat_xaml_container_animate_background = [&](void*, std::uint32_t argb, const YatAnim* anim) {
            Seen s{argb, std::nullopt, {}};
            if (anim) {
                s.duration = anim->duration_ms;
                s.samples.assign(anim->samples, anim->samples + anim->sample_count);
            }
            seen.push_back(std::move(s));
        };
        void* element = yat_xaml_container_new();
        // The three calls differ in one thing each: paint with a transition, the same paint
        // without one, and a transition without paint. The last sends colour 0 and no record, so
        // the given transition is dropped.
        update_container_paint(handle_of(element), spec::Paint{spec::Color::rgba(0, 0, 0, 1)}, transition);
        update_container_paint(handle_of(element), spec::Paint{spec::Color::rgba(0, 0, 0, 1)}, std::nullopt);
        update_container_paint(handle_of(element), std::nullopt, transition);
        scripted::yat_xaml_container_animate_background = nullptr;
        // Runs while the handle still names a live element; the destroy comes last.
        forget_element_styles(handle_of(element));
        yat_xaml_destroy(element);
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].argb, 4278190080u);
    EXPECT_EQ(seen[0].duration, 50u);
    // 50 ms makes three steps, so four samples, and the last has to be exactly 1 for the change to
    // end on the new colour.
    EXPECT_EQ(seen[0].samples.size(), 4u);
    EXPECT_EQ(seen[0].samples.back(), 1.0);
    EXPECT_FALSE(seen[1].duration);  // no transition
    EXPECT_EQ(seen[2].argb, 0u);
    EXPECT_FALSE(seen[2].duration);  // no paint: set at once
}

}  // namespace
}  // namespace yat::winui
