/*
 * Checks the look-up of assets, images and vector geometry in folders named by environment
 * variables, as well as URL joining and the executable's folder. The look-up tests fill temporary
 * folders, point the root variables at them and compare whole paths, so a hit in the wrong root
 * fails. Image and geometry answers are remembered for a given set of roots, so files have to
 * exist before their name is first asked for.
 */
#include <gtest/gtest.h>

#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/spec/assets.hpp"

namespace {

using namespace yat::spec;
using yat::testing::EnvGuard;
using yat::testing::TempDir;

TEST(Assets, EnvironmentRootsInOrderAndMapped) {
    TempDir first, second;
    first.write("piece/mark.png", "first");
    second.write("piece/mark.png", "second");
    second.write("piece/only-second.txt", "2");
    second.write("empty.txt", "");
    EnvGuard a("YAT_ASSET_ROOT", first.str());
    EnvGuard b("YAT_PIECE_ASSET_ROOT", second.str());

    // Both roots hold this name and YAT_ASSET_ROOT must win; the next line shows that the second
    // root is still searched when the first has no match.
    EXPECT_EQ(find_asset("piece/mark.png"), first.path() / "piece/mark.png");
    EXPECT_EQ(find_asset("piece/only-second.txt"), second.path() / "piece/only-second.txt");
    EXPECT_EQ(find_asset("piece/missing.png"), std::nullopt);

    const auto asset = load_asset("piece/mark.png");
    // ASSERT stops the test here, because the next line would dereference an empty optional.
    ASSERT_TRUE(asset);
    const MappedAsset copy = *asset;
    EXPECT_EQ(copy.text(), "first");
    // An empty file still counts as found, with size 0, unlike a missing one.
    EXPECT_EQ(load_asset("empty.txt")->size(), 0u);
    EXPECT_EQ(load_asset("piece"), std::nullopt);  // a folder exists but cannot be mapped
}

TEST(Assets, NamesCannotLeaveTheirRoots) {
    TempDir outside, root;
    outside.write("secret.txt");
    root.write("sub/a.txt");
    EnvGuard a("YAT_ASSET_ROOT", (root.path() / "sub").string());
    EnvGuard images("YAT_IMAGE_ROOT", (root.path() / "sub").string());
    // An absolute name needs its own refusal, since joining it to a root with std::filesystem
    // would drop the root. "x/../../sub/a.txt" would normalise to a file that does exist inside
    // the root, yet it must be refused for its "..".
    for (const std::string& name : {(outside.path() / "secret.txt").string(), std::string("../a.txt"),
                                   std::string("x/../../sub/a.txt"), std::string("")}) {
        EXPECT_EQ(find_asset(name), std::nullopt) << name;
        EXPECT_EQ(find_image(name), std::nullopt) << name;
        EXPECT_EQ(find_vector_geometry(name), std::nullopt) << name;
    }
    // Proves that the root is set up properly, so the refusals above are not just failed look-ups.
    EXPECT_TRUE(find_asset("a.txt"));
}

TEST(Images, VariantsRootsAndExtensions) {
    TempDir image_root, raster_root, asset_root;
    image_root.write("icon.png");
    raster_root.write("glyph.webp");
    raster_root.write("photo.jpg.png");
    asset_root.write("exact");
    asset_root.write("__light.svg");
    EnvGuard a("YAT_IMAGE_ROOT", image_root.str());
    EnvGuard b("YAT_VECTOR_RASTER_ROOT", raster_root.str());
    EnvGuard c("YAT_ASSET_ROOT", asset_root.str());
    // The three roots are spread over the cases to show that all of them are searched.
    // "icon__bold" has no file of its own and falls back to "icon", while "exact" matches a file
    // without an extension. "__light" has nothing before the suffix, so it is looked up whole and
    // finds "__light.svg".
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> found;
    } cases[] = {
        {"icon", image_root.path() / "icon.png"},
        {"icon__bold", image_root.path() / "icon.png"},
        {"icon__light", image_root.path() / "icon.png"},
        {"glyph__bold", raster_root.path() / "glyph.webp"},
        {"icon.png", image_root.path() / "icon.png"},
        {"photo.jpg", std::nullopt},  // an extension is never followed by a second one
        {"exact", asset_root.path() / "exact"},
        {"__light", asset_root.path() / "__light.svg"},
        {"missing", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(find_image(c.name), c.found) << c.name;
}

TEST(Images, WeightSuffixAloneIsNotStripped) {
    TempDir root;
    root.write("images-root/x.png");
    EnvGuard a("YAT_IMAGE_ROOT", (root.path() / "images-root").string());
    // Stripping the suffix would leave an empty name, and that joined to the root would be the
    // root folder itself.
    EXPECT_EQ(find_image("__bold"), std::nullopt);
}

// A list asks for the same few images at every row it makes: the answer, found
// or missing, comes from the first look-up, not from the file system again.
TEST(Images, EachNameIsLookedUpOncePerRoots) {
    TempDir root;
    root.write("kept.png");
    root.write("kept.xamlgeom");
    EnvGuard images("YAT_IMAGE_ROOT", root.str());
    EnvGuard vectors("YAT_VECTOR_XAML_ROOT", root.str());
    EXPECT_EQ(find_image("kept"), root.path() / "kept.png");
    EXPECT_EQ(find_image("late"), std::nullopt);
    EXPECT_EQ(find_vector_geometry("kept"), root.path() / "kept.xamlgeom");
    // From here the disk contradicts the earlier answers: "kept" is gone and "late" now exists.
    // Both the hit and the miss must stay as first given.
    std::filesystem::remove(root.path() / "kept.png");
    std::filesystem::remove(root.path() / "kept.xamlgeom");
    root.write("late.png");
    EXPECT_EQ(find_image("kept"), root.path() / "kept.png");
    EXPECT_EQ(find_image("late"), std::nullopt);
    EXPECT_EQ(find_vector_geometry("kept"), root.path() / "kept.xamlgeom");
    // Other roots are another question.
    TempDir other;
    other.write("late.png");
    // Replaces the root while the first guard is still alive; locals are destroyed in reverse
    // order, so this guard ends before the one it covers.
    EnvGuard moved("YAT_IMAGE_ROOT", other.str());
    EXPECT_EQ(find_image("late"), other.path() / "late.png");
}

TEST(VectorGeometry, SuffixFallback) {
    TempDir root;
    root.write("arrow.xamlgeom");
    root.write("arrow__bold.xamlgeom");
    EnvGuard a("YAT_VECTOR_XAML_ROOT", root.str());
    // A file with the suffix wins over the plain one; "arrow__light" has none and falls back to
    // "arrow".
    EXPECT_EQ(find_vector_geometry("arrow__bold"), root.path() / "arrow__bold.xamlgeom");
    EXPECT_EQ(find_vector_geometry("arrow__light"), root.path() / "arrow.xamlgeom");
    EXPECT_EQ(find_vector_geometry("__light"), std::nullopt);
    EXPECT_EQ(find_vector_geometry("none"), std::nullopt);
}

TEST(UrlJoin, DropsLeadingSlashes) {
    // All leading slashes of the second part go and exactly one joins the two, even when the
    // second part is empty.
    EXPECT_EQ(url_join("https://x.test/feed", "///a/b"), "https://x.test/feed/a/b");
    EXPECT_EQ(url_join("https://x.test", "a"), "https://x.test/a");
    EXPECT_EQ(url_join("b", ""), "b/");
}

TEST(ExecutableDir, IsTheTestBinaryFolder) {
    const auto dir = executable_dir();
    ASSERT_TRUE(dir);
    // Depends on the test program being built under this file name.
    EXPECT_TRUE(std::filesystem::exists(*dir / "yat-spec-tests"));
}

}  // namespace
