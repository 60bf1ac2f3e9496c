// The application catalogue as compiled in, its texts as the localizer resolves
// them, and the smart-view, title and colour vocabulary built on it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tavrin/catalog.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization/translate.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace tavrin {
namespace {

using yat::localization::LocalizedText;

// Installing the catalogue is an explicit step, not part of the set-up, so a test that resolves
// texts has to call this before it does anything else.
class CatalogTest : public yat::reactive::testing::LoopTest {
public:
    void install() { yat::localization::install_app_catalog(app_base_locale, app_catalog_locales()); }
};

// Walks the raw bytes of the catalogue instead of asking the localizer, so a plain TEST is enough:
// it needs neither a loop nor an installed catalogue.
TEST(AppCatalog, HoldsTheMessageIdsInOrderWithCrlfLineEnds) {
    // The list is compared element by element with the ids found, so a new message must be added
    // here at the same place it has in the catalogue, and the count below raised.
    const std::vector<std::string> ids = {
        "app_title", "workspace", "inbox", "today", "planned", "starred", "all", "notes", "completed", "trash",
        "lists", "groups", "tags", "organize", "servers", "tools", "untitled_note", "untitled_task",
        "untitled_group", "untitled_list", "untitled_step", "new_task", "new_note", "new_list", "new_group", "add",
        "quick_capture", "search", "choose_item", "details", "empty_inbox", "empty_today", "empty_list",
        "empty_search", "empty_detail", "empty_capture", "empty_day_hint", "task", "note", "title", "body",
        "body_hint", "done", "reopen", "star", "my_day", "schedule", "due", "due_on", "overdue", "list", "group",
        "no_group", "color", "iris", "mint", "rose", "amber", "blue", "slate", "move_trash", "restore", "add_tag",
        "tag_hint", "remove_tag", "steps", "add_step", "step_hint", "remove_step", "edit_failed", "storage_failed",
        "browser_storage_unavailable", "sort", "sort_focus", "sort_title", "sort_due", "organize_intro",
        "list_name", "group_name", "connect_server", "server_intro", "server_url", "username", "password",
        "connect", "disconnect", "disconnected", "checking", "syncing", "synced", "sync_now", "server_problem",
        "sync_invalid", "sync_access", "sync_network", "sync_quota", "sync_server", "sync_credentials", "url_hint",
        "credential_reason", "alternate_versions", "use_version", "menu_file", "menu_edit", "find", "retry",
        "permission_biometrics", "item_count"};
    ASSERT_EQ(ids.size(), 108u);
    const std::string text(app_catalog_text());
    ASSERT_TRUE(text.ends_with("\r\n"));
    std::vector<std::string> found;
    std::size_t lines = 0;
    // There is no step in the loop header: the body moves start to the byte after each line feed.
    // Since the text is known to end in a line feed, the last move lands exactly on text.size()
    // and ends the loop.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        // Must stop the test, not just record a failure: with end equal to start, the length end -
        // start - 1 below would wrap round to the largest size_t.
        ASSERT_GT(end, start) << "an empty line at byte " << start;
        EXPECT_EQ(text[end - 1], '\r') << "line " << lines + 1 << " ends without CR";
        // Drops the line end. For "inbox = Inbox" at byte 0 the carriage return is byte 13 and the
        // line feed byte 14, so the length is 14 - 0 - 1 = 13.
        const std::string line = text.substr(start, end - start - 1);
        // An id has to begin in the first column. Continuation lines of a longer message do not
        // match, so they add to lines but not to found.
        static const std::regex message("^([a-z][a-z0-9_]*) = .*");
        std::smatch match;
        if (std::regex_match(line, match, message)) found.push_back(match[1]);
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(found, ids);
    // The 107 other messages take one line each, which with these four makes 111.
    EXPECT_EQ(lines, 111u);  // "item_count" spans four lines
}

// Arguments are bound by name and come out between U+2068 and U+2069, the Unicode isolate marks
// that keep an inserted value from changing the text direction around it. Expected strings need
// both marks wherever a value is inserted.
YAT_LOOP_TEST(CatalogTest, FormattedMessagesResolveExactly) {
    self.install();
    struct Case {
        LocalizedText text;
        std::string expected;
    };
    // A count of 1 selects a wording without the number, hence no isolate marks there, while 0
    // shares the general form with 2. Dates go in as year-month-day and come out month first
    // without leading zeros: 2024-05-01 becomes 5/1/2024.
    const std::vector<Case> cases = {
        {LocalizedText("item_count").arg("count", 0), "\u20680\u2069 items"},
        {LocalizedText("item_count").arg("count", 1), "One item"},
        {LocalizedText("item_count").arg("count", 2), "\u20682\u2069 items"},
        {LocalizedText("overdue").arg("date", "2024-05-01"), "Overdue \u00b7 \u20685/1/2024\u2069"},
        {LocalizedText("due_on").arg("date", "2024-05-01"), "Due \u20685/1/2024\u2069"},
        {LocalizedText("remove_tag").arg("tag", "work"), "Remove #\u2068work\u2069"},
        {LocalizedText("server_problem").arg("server", "dav.example").arg("reason", "down"),
         "\u2068dav.example\u2069 \u2014 \u2068down\u2069"},
        {LocalizedText("storage_failed"), "Couldn\u2019t open or update the planner database."},
        {LocalizedText("app_title"), "Tavrin"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text.resolve(), c.expected) << c.text.key();
    EXPECT_EQ(app_title_text(), "Tavrin");
}

YAT_LOOP_TEST(CatalogTest, SmartViewsTitlesAndColours) {
    self.install();
    struct ViewCase {
        std::string key;
        std::string title;
        std::string symbol;
        Color tint;
    };
    // Channels are fractions of 255, so 121 becomes about 0.4745. The last number is the alpha,
    // fully opaque.
    const Color iris{121 / 255.0, 101 / 255.0, 190 / 255.0, 1.0};
    const Color amber{189 / 255.0, 112 / 255.0, 27 / 255.0, 1.0};
    const Color mint{36 / 255.0, 135 / 255.0, 114 / 255.0, 1.0};
    // Row order matters: the rows below SmartView::count are also matched by index against
    // SmartView::key. The last four, a tag view, an item id, a key that is no smart view and an
    // empty key, take the inbox style and have to stay at the end.
    const std::vector<ViewCase> views = {
        {"inbox", "Inbox", "inbox", iris},
        {"today", "My Day", "sun", amber},
        {"planned", "Scheduled", "calendar", {196 / 255.0, 89 / 255.0, 114 / 255.0, 1.0}},
        {"starred", "Important", "star", amber},
        {"all", "All open items", "stack", {57 / 255.0, 121 / 255.0, 184 / 255.0, 1.0}},
        {"notes", "Notes", "kind_note", mint},
        {"completed", "Completed", "kind_todo", mint},
        {"trash", "Trash", "trash_bin", {115 / 255.0, 131 / 255.0, 150 / 255.0, 1.0}},
        {"tag:work", "Inbox", "inbox", iris},
        {std::string(32, 'a'), "Inbox", "inbox", iris},
        {"servers", "Inbox", "inbox", iris},
        {"", "Inbox", "inbox", iris},
    };
    for (std::size_t i = 0; i < views.size(); ++i) {
        const ViewCase& c = views[i];
        const SmartViewStyle style = smart_view_style(c.key);
        EXPECT_EQ(style.title.resolve(), c.title) << c.key;
        EXPECT_EQ(style.symbol, c.symbol) << c.key;
        EXPECT_EQ(style.tint, c.tint) << c.key;
        // For the real smart views, the position and the key must lead to each other in both
        // directions. The fallback rows have no position to check.
        if (i < SmartView::count) {
            EXPECT_EQ(SmartView::key(i), c.key);
            EXPECT_EQ(SmartView{static_cast<SmartView::Position>(i)}.id(), c.key);
        }
    }
    EXPECT_EQ(SmartView{}.id(), "inbox");

    // Names match exactly. "Mint" with a capital and "mint " with a trailing blank both fall back
    // to iris, as the empty name does.
    const std::vector<std::pair<std::string, Color>> colours = {
        {"iris", iris}, {"mint", mint}, {"amber", amber}, {"Mint", iris}, {"", iris}, {"mint ", iris}};
    for (const auto& [name, colour] : colours) EXPECT_EQ(color_rgb(name), colour) << '"' << name << '"';

    struct TitleCase {
        Kind kind;
        std::optional<std::string> title;
        std::string shown;
    };
    // A title made up only of white space counts as missing, and the no-break space U+00A0 is
    // white space here too. A title with visible text is shown untouched, so "  lead" keeps its
    // two leading blanks.
    const std::vector<TitleCase> titles = {
        {Kind::Task, "  ", "Untitled task"},     {Kind::Note, std::nullopt, "Untitled note"},
        {Kind::List, "\t\n", "Untitled list"},   {Kind::Group, "", "Untitled group"},
        {Kind::Step, "\u00a0", "Untitled step"}, {Kind::Task, "  lead", "  lead"},
    };
    for (const TitleCase& c : titles) {
        Document document;
        document.id = std::string(32, '1');
        document.kind = c.kind;
        // An absent title leaves the field unwritten, which is a different state from the empty
        // string although both show the placeholder. set_field returns something that tests false
        // when the write succeeds.
        if (c.title) {
            ASSERT_FALSE(document.set_field(std::string(32, 'a'), "title", *c.title));
        }
        EXPECT_EQ(untitled_title(document), c.shown) << c.title.value_or("(absent)");
    }
}

}  // namespace
}  // namespace tavrin
