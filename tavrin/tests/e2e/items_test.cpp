// The workspace as a user meets it: the empty Inbox, making items by capture, keys
// and toolbar, finishing and trashing them from their rows, the header's count,
// search and the orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "planner_driver.hpp"
#include "yat/base/panic.hpp"

namespace tavrin::e2e {
namespace {

// The texts of every row the item list shows, realised as a tall window would.
std::vector<std::vector<std::string>> rows_of(Planner& p) {
    ListDriver& list = p.list("item_list");
    list.realize(0, 50, 370);
    p.settle();
    std::vector<std::vector<std::string>> out;
    for (std::uint64_t row = 0; row < list.mirror.size(); ++row) out.push_back(p.row_texts(list, row));
    return out;
}

// The row's title: the last text of a task's row (after its done button), the only one of a note's.
std::vector<std::string> titles_of(Planner& p) {
    std::vector<std::string> out;
    for (const auto& row : rows_of(p)) out.push_back(row.empty() ? std::string() : row.back());
    return out;
}

NodeId row_node(Planner& p, std::uint64_t index) {
    ListDriver& list = p.list("item_list");
    list.realize(0, 50, 370);
    p.settle();
    const auto cell = p.row_cell(list, index);
    if (!cell) {
        ADD_FAILURE() << "row " << index << " is not realised";
        yat::panic("a step needs a row the list does not show");
    }
    return *cell;
}

// The header card's count, the text after the view's title.
std::string header_count(Planner& p) {
    const auto all = p.texts();
    return all.size() > 1 ? all[1] : std::string();
}

std::map<std::string, const Document*> by_title(const Documents& documents) {
    std::map<std::string, const Document*> out;
    for (const auto& [id, document] : documents) out[std::string(document.value("title"))] = &document;
    return out;
}

TEST(PlannerItems, AnEmptyFileShowsTheClearInbox) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        EXPECT_EQ(p.texts().front(), "Inbox");
        EXPECT_EQ(header_count(p), "0 items");
        EXPECT_EQ(rows_of(p), (std::vector<std::vector<std::string>>{
                                  {"Your inbox is clear", "Capture a task above or start a note."}}));
        const auto bar = p.toolbar_item_ids();
        EXPECT_NE(std::ranges::find(bar, "new_task"), bar.end());
        EXPECT_NE(std::ranges::find(bar, "new_note"), bar.end());
    });
}

TEST(PlannerItems, QuickCaptureByEnterAndByTheButtonAndTheToolbarsNewItems) {
    PlannerHome home;
    run_turn(home, [&](Planner& p) {
        p.type("quick_capture", "Milk");
        p.submit("quick_capture");
        EXPECT_EQ(header_count(p), "One item");
        EXPECT_EQ(titles_of(p), (std::vector<std::string>{"Milk"}));
        // Blank text captures nothing; the button captures as Enter does.
        p.type("quick_capture", "  ");
        p.click("capture");
        EXPECT_EQ(header_count(p), "One item");
        p.type("quick_capture", "Bread");
        p.click("capture");
        EXPECT_EQ(header_count(p), "2 items");
        p.click_toolbar_item("new_task");
        p.click_toolbar_item("new_note");
        EXPECT_EQ(header_count(p), "4 items");
        const auto titles = titles_of(p);
        EXPECT_EQ(std::ranges::count(titles, "Untitled note"), 1) << ::testing::PrintToString(titles);
    });
    const auto stored = home.stored_documents();
    std::map<Kind, int> kinds;
    for (const auto& [id, document] : stored) ++kinds[document.kind];
    EXPECT_EQ(kinds, (std::map<Kind, int>{{Kind::Task, 3}, {Kind::Note, 1}}));
    const auto titled = by_title(stored);
    EXPECT_TRUE(titled.contains("Milk"));
    EXPECT_TRUE(titled.contains("Bread"));
}

}  // namespace
}  // namespace tavrin::e2e
