// A sidebar row's content over the real tree: its layout, its two texts following
// the row, and its accessory rebuilt by key (the template icon, 20 by 20, or the
// placeholder keeping its place).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sized_piece.hpp"
#include "yat/core/layout/stack_layout.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/pieces/nav/nav_row_pieces.hpp"

namespace yat::pieces {
namespace {

// Finds the parts of a built row by kind or by text and reads the text a label shows now. The
// tests build a row from a signal, call relayout() before they read frames, then set the signal,
// run the loop and compare. Node ids found at the start are kept, which shows that the texts are
// updated in place.
class NavRowContentTest : public testing::LayoutTreeTest {
public:
    // The nodes under `root`, depth first, `root` first.
    std::vector<NodeId> below(NodeId root) const {
        std::vector<NodeId> out{root};
        for (NodeId child : children_of(root))
            for (NodeId node : below(child)) out.push_back(node);
        return out;
    }
    std::optional<NodeId> first_of_kind(NodeId root, std::string_view kind) const {
        // The walk is depth first, so this is the first match in tree order, and `root` itself may
        // be the answer.
        for (NodeId node : below(root))
            if (tree->kind(node) == kind) return node;
        return std::nullopt;
    }
    std::optional<NodeId> label_with(NodeId root, const std::string& text) const {
        // Matches the text a label was created with, not a later patch. After "Inbox" has been
        // renamed to "Mail" the label is still found as "Inbox", so a test looks it up once and
        // keeps the id.
        for (NodeId node : below(root))
            if (auto it = label_props.find(node.bits()); it != label_props.end() && it->second.text == text) return node;
        return std::nullopt;
    }
    // The text a label shows now: its last text patch, else its creation text.
    std::string text_of(NodeId label) const {
        // The node must be a label: at() throws for a node without recorded label props.
        std::string text = label_props.at(label.bits()).text;
        // Patches are applied in the order they came, plain and styled alike, so the last one
        // wins.
        for (const core::LabelPatch& patch : patches_of<core::LabelPatch>(label)) {
            if (const auto* plain = std::get_if<core::label_patch::Text>(&patch)) text = plain->text;
            if (const auto* styled = std::get_if<core::label_patch::StyledText>(&patch)) text = styled->text;
        }
        return text;
    }
};

// An accessory with two forms and a counter. `builds` must outlive the row, since the build
// function writes through it.
NavRowAccessory icon_or_placeholder(reactive::Signal<SidebarEntry> row, int* builds) {
    NavRowAccessory accessory;
    accessory.key = [](const SidebarEntry& entry) -> std::optional<std::string> {
        // The key depends only on whether there is a symbol. A new title or badge keeps the same
        // key, and so does one symbol replaced by another.
        return entry.symbol ? "icon" : "none";
    };
    accessory.build = [row, builds](const std::string& key) {
        // Counts how often the accessory is made, which tells a real rebuild from an update in
        // place.
        ++*builds;
        return key == "icon" ? row_icon_piece(row, 0) : square_placeholder();
    };
    return accessory;
}

TEST_F(NavRowContentTest, TitleFillsTheRowBadgeFollowsAndTheAccessoryEndsItInset) {
    run([&](auto& loop) {
        start_layouts();
        SidebarEntry first;
        first.title = "Inbox";
        first.badge = "3";
        const auto entry = reactive::create_signal(first);
        int builds = 0;
        const NodeId row = build(nav_row_content(entry, icon_or_placeholder(entry, &builds)));
        // Frames are meaningful only after a layout pass, so this comes before the first of them
        // is read.
        core::relayout();

        const std::optional<NodeId> line = first_of_kind(row, "yat.container");
        ASSERT_TRUE(line);
        const auto stack = layout_of<core::StackLayout>(*line);
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->spacing(), 8.0);
        EXPECT_EQ(stack->axis(), core::StackAxis::horizontal);
        EXPECT_EQ(stack->alignment(), core::StackAlignment::center);
        EXPECT_EQ(frame_of(row).width, 800.0) << "the row fills the width";
        EXPECT_EQ(frame_of(*line).x, 8.0);
        EXPECT_EQ(frame_of(*line).y, 0.0);
        // The inset is 8 on each side: 800 - 16 = 784 is left for the line.
        EXPECT_EQ(frame_of(*line).width, 800.0 - 16.0);
        EXPECT_EQ(frame_of(*line).height, frame_of(row).height) << "no inset at the top or bottom";

        const std::optional<NodeId> title = label_with(row, "Inbox");
        const std::optional<NodeId> badge = label_with(row, "3");
        ASSERT_TRUE(title && badge);
        EXPECT_EQ(label_props.at(title->bits()).font.text_style, 6);
        EXPECT_EQ(label_props.at(badge->bits()).font.text_style, 9);
        const std::vector<NodeId> parts = children_of(*line);
        ASSERT_EQ(parts.size(), 3u) << "title, badge, accessory";
        // The accessory region lays its branch out in its place: the placeholder, last, 20 by 20.
        const core::Rect accessory = frame_of(children_of(parts[2]).at(0));
        EXPECT_EQ(accessory.width, 20.0);
        EXPECT_EQ(accessory.height, 20.0);
        // Frames are relative to the line, so the accessory ends at 784 and starts at 784 - 20 =
        // 764.
        EXPECT_EQ(accessory.x + accessory.width, 800.0 - 16.0) << "the accessory ends the row";
        // With the spacing of 8, the badge ends at 764 - 8 = 756, and the title gets what remains
        // to its left.
        EXPECT_EQ(frame_of(parts[1]).x + frame_of(parts[1]).width + 8.0, accessory.x);
        EXPECT_EQ(frame_of(parts[0]).x, 0.0);
        EXPECT_EQ(frame_of(parts[0]).x + frame_of(parts[0]).width + 8.0, frame_of(parts[1]).x)
            << "the title takes what the others leave";
        EXPECT_EQ(builds, 1);

        SidebarEntry renamed = first;
        renamed.title = "Mail";
        // Removing the badge empties its label but does not remove it; the node found earlier is
        // still there to be checked.
        renamed.badge.reset();
        entry.set(renamed);
        loop.run_pending();
        EXPECT_EQ(text_of(*title), "Mail");
        EXPECT_EQ(text_of(*badge), "");
        EXPECT_EQ(builds, 1) << "the same key keeps the accessory";

        // A symbol changes the key from "none" to "icon", so the accessory is built a second time.
        renamed.symbol = "tray";
        entry.set(renamed);
        loop.run_pending();
        EXPECT_EQ(builds, 2);
        const std::optional<NodeId> image = first_of_kind(row, "yat.image");
        ASSERT_TRUE(image);
        const std::optional<core::ImageProps> props = created<core::ImageProps>(*image);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->source, core::ImageSource(core::image_source::Text{"tray"}));
        // The middle option is the template flag, which the next test checks on its own.
        EXPECT_EQ(props->options, (std::array<std::uint8_t, 3>{0, 1, 0})) << "a template symbol";
        // The icon has replaced the placeholder, so a new pass is needed before its frame is read.
        core::relayout();
        // The image's parent carries the fixed size, the same 20 by 20 as the placeholder, so the
        // swap does not move the title or badge.
        const core::Rect icon = frame_of(*tree->parent(*image));
        EXPECT_EQ(icon.width, 20.0);
        EXPECT_EQ(icon.height, 20.0);
    });
}

TEST_F(NavRowContentTest, TheRowIconIsATemplateEvenForAPathAndThePlaceholderIsEmpty) {
    run([&](auto&) {
        start_layouts();
        SidebarEntry entry;
        // A symbol that looks like a file path, to show that the template flag does not depend on
        // the form of the text.
        entry.symbol = "/usr/share/icons/star.png";
        const NodeId icon = build(row_icon_piece(reactive::create_signal(entry), 0));
        const NodeId placeholder = build(square_placeholder());
        core::relayout();
        const std::optional<NodeId> image = first_of_kind(icon, "yat.image");
        ASSERT_TRUE(image);
        EXPECT_EQ(created<core::ImageProps>(*image)->options[1], 1);
        EXPECT_EQ(frame_of(icon).width, 20.0);
        EXPECT_EQ(frame_of(icon).height, 20.0);
        EXPECT_EQ(frame_of(placeholder).width, 20.0);
        EXPECT_EQ(frame_of(placeholder).height, 20.0);
        // The placeholder takes up the icon's space but has no image node anywhere below it.
        for (NodeId node : below(placeholder)) EXPECT_NE(tree->kind(node), "yat.image");
    });
}

}  // namespace
}  // namespace yat::pieces
