// The settings row card's texts: a card built with its texts hears nothing until
// a computed title or subtitle is written, then both lines on every write, and
// nothing once the owner that built it is gone.
#include <gtest/gtest.h>

#include "pages_fixture.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/piece_settings/row_card.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::piece_settings {
namespace {

class RowCardTest : public testing::PagesTest {
public:
    std::vector<CardTextPatch> patches;  // what the native cards received, in order

    void start_cards() {
        start();
        fake->update_observer = [this](core::NativeHandle, std::string_view kind, const core::BoxedProps& patch) {
            if (kind != row_card_kind) return;
            if (const auto* texts = patch.get<CardTextPatch>()) patches.push_back(*texts);
        };
    }
    NodeId card(const std::string& title, const std::string& subtitle) {
        const CardProps props{title, subtitle, 0xE76C, true, false};
        return core::append_native_child(tree->main_root(), row_card_kind, core::PropsRef::of(props),
                                         core::LayoutParams{});
    }
};

YAT_LOOP_TEST(RowCardTest, AComputedTextSendsBothLinesOnEveryLaterWrite) {
    self.start_cards();
    auto title = reactive::create_signal(std::string("Sync"));
    auto detail = reactive::create_signal(std::string("On"));
    const auto computed_title = pieces::computed([title] { return title.get(); });
    const auto computed_detail = pieces::computed([detail] { return detail.get(); });
    struct Case {
        const char* name;
        pieces::TextSource title;
        std::optional<pieces::TextSource> subtitle;
        std::vector<CardTextPatch> after_writes;  // title "Backup", then detail "Off", then title "Backup" again
    };
    const Case cases[] = {
        {"both fixed", pieces::TextSource(std::string("Sync")), pieces::TextSource(std::string("On")), {}},
        {"computed title, no subtitle", computed_title, std::nullopt, {{"Backup", ""}, {"Backup", ""}}},
        {"fixed title, computed subtitle",
         pieces::TextSource(std::string("Sync")),
         computed_detail,
         {{"Sync", "Off"}}},
        {"both computed", computed_title, computed_detail, {{"Backup", "On"}, {"Backup", "Off"}, {"Backup", "Off"}}},
    };
    for (const Case& c : cases) {
        title.set("Sync");
        detail.set("On");
        loop.run_pending();
        self.patches.clear();
        const NodeId node = self.card("Sync", "On");
        const ScopeKey row = reactive::create_child_scope();
        const auto effect = reactive::with_owner(row, [&] { return bind_card_text(node, c.title, c.subtitle); });
        EXPECT_EQ(effect.has_value(), !c.after_writes.empty()) << c.name;
        loop.run_pending();
        EXPECT_TRUE(self.patches.empty()) << c.name << ": the card was built with these texts";

        title.set("Backup");
        loop.run_pending();
        detail.set("Off");
        loop.run_pending();
        title.set("Backup");  // the same text: the card leaves its line alone, the patch still goes
        loop.run_pending();
        EXPECT_EQ(self.patches, c.after_writes) << c.name;
        reactive::dispose_scope(row);
        self.tree->remove_node(node);
    }
}

YAT_LOOP_TEST(RowCardTest, TheTextsFallSilentWithTheOwnerThatBuiltTheCard) {
    self.start_cards();
    auto title = reactive::create_signal(std::string("Sync"));
    const ScopeKey page = reactive::create_child_scope();
    const NodeId node = self.card("Sync", "");
    reactive::with_owner(page, [&] { bind_card_text(node, pieces::computed([title] { return title.get(); }), {}); });
    title.set("Backup");
    loop.run_pending();
    ASSERT_EQ(self.patches, (std::vector<CardTextPatch>{{"Backup", ""}}));

    reactive::dispose_scope(page);  // the page closed; its card node is still there
    title.set("Restore");
    loop.run_pending();
    EXPECT_EQ(self.patches.size(), 1u);
    EXPECT_TRUE(self.tree->kind(node));
}

}  // namespace
}  // namespace yat::piece_settings
