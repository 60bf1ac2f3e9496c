// Context-menu, menu-bar and toolbar steps over the core's real menu and toolbar
// modules: each row a step, its reply line and the actions or item events that ran.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "executor_fixture.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/search/search_fields.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"

namespace yat::script::testing {
namespace {

using spec::MenuEntry;

// Builds a leaf entry. `id` becomes the element id a step can match instead of the title. Passing
// 0 as `action` makes an entry with no yat action behind it, which is how the "Native" and "Print"
// rows get their refusals.
MenuEntry item(std::string title, spec::MenuActionId action, std::optional<std::string> id = {}, bool enabled = true) {
    spec::MenuItem i;
    i.title = std::move(title);
    i.action = action;
    i.element_id = std::move(id);
    i.enabled = enabled;
    return MenuEntry{i};
}

// Sets a role and leaves the title empty; giving it a title here would make the "Settings" rows
// match plain text and no longer cover the label that comes from the role.
MenuEntry settings_item(spec::MenuActionId action) {
    spec::MenuItem i;
    i.role = spec::MenuRole::Preferences;
    i.action = action;
    return MenuEntry{i};
}

// The title is what a step's `path` names. MenuSubmenu is filled by position, so a change in the
// order of its fields has to be followed here.
MenuEntry submenu(std::string title, std::vector<MenuEntry> children) {
    return MenuEntry{spec::MenuSubmenu{std::move(title), std::move(children), std::nullopt, true}};
}

// `reply` is compared as a whole line and `ran` as a whole list in order, so an empty `ran`
// demands that the step ran nothing.
struct Table {
    const char* step;
    std::string reply;
    std::vector<std::string> ran;
};

// Runs the rows in order, each from a clean log.
void expect_actions(ExecutorTest& self, std::vector<std::string>& log, std::initializer_list<Table> rows) {
    for (const Table& row : rows) {
        log.clear();
        // The log is read right after this call, so an action must have run by the time the reply
        // is returned. Both checks are EXPECTs, so a failing row does not stop the later ones; the
        // step text in the message tells which row failed.
        EXPECT_EQ(self.reply_line(row.step), row.reply) << row.step;
        EXPECT_EQ(log, row.ran) << row.step;
    }
}

// Turns a name into a registered menu action that logs this name when it runs, so a row can tell
// apart two items with the same title.
class Actions {
public:
    explicit Actions(std::vector<std::string>& log) : log_(log) {}
    spec::MenuActionId operator()(std::string name) {
        // The lambda keeps a copy of the name but only a pointer to this object. The Actions
        // object must therefore stay at its address for as long as one of its actions can still be
        // run.
        return core::register_menu_action([this, name] { log_.push_back(name); });
    }

private:
    // Borrowed from the test, which declares the log before the Actions object so that the log is
    // destroyed after it.
    std::vector<std::string>& log_;
};

// "cell" has no provider of its own, so its rows pass only if the lookup climbs to "doc"; the
// "doc" rows cover a provider on the node itself.
YAT_LOOP_TEST(ExecutorTest, ContextMenusComeFromTheNodeOrAnAncestor) {
    self.start();
    std::vector<std::string> log;
    Actions action(log);
    // Shared between the test and the provider, so that changing the value later changes the menus
    // built from then on.
    auto later_enabled = std::make_shared<bool>(false);
    const NodeId doc = self.element("yat.stack", "doc");
    // "Copy" stands both at the top level and under "Edit". The title alone is therefore
    // ambiguous, while the path ["Edit"] leaves only the action logged as "edit copy".
    const std::vector<MenuEntry> entries = {
        item("Copy", action("copy")),
        submenu("Edit", {item("Copy", action("edit copy")), item("Rename", action("rename"), "rename")}),
        item("Native", 0),
    };
    // Registered once, outside the provider, so that the menus it builds share one action id
    // instead of registering a new action per call.
    const spec::MenuActionId later = action("later");
    self.tree->set_context_menu_provider(
        doc, std::make_shared<const std::function<std::vector<MenuEntry>(double, double)>>(
                 [entries, later, later_enabled](double x, double y) {
                     // The steps below give no position, and the provider is then called with 0,
                     // 0.
                     EXPECT_EQ(x, 0.0);
                     EXPECT_EQ(y, 0.0);
                     std::vector<MenuEntry> menu = entries;
                     // The flag is read each time the provider is called, not when it is
                     // installed, so a repeated step sees the current state.
                     menu.push_back(item("Later", later, std::nullopt, *later_enabled));
                     return menu;
                 }));
    self.tree->set_element_id(self.child(doc, "yat.label"), "cell");
    // Mounted without a provider, for the refusal that the element has no menu.
    self.element("yat.label", "bare");

    // The retryable flag is true where waiting may help: an unknown item id, a disabled item, an
    // element without a menu or one not mounted. It is false where the step itself has to change:
    // an ambiguous title, a native command or no selector. With both `item_id` and `item`, the id
    // decides: "rename" runs although "Copy" alone would be ambiguous. Ids match in full, so
    // "renamed" does not find "rename". `if_present` turns an absent element into an ok reply that
    // runs nothing.
    expect_actions(
        self, log,
        {
            {R"({"op":"context_menu","id":"cell","item":"Copy"})",
             failure_line(R"(context_menu \"cell\": \"Copy\" is ambiguous; add a path)", false), {}},
            {R"({"op":"context_menu","id":"cell","item":"Copy","path":["Edit"]})", ok_line, {"edit copy"}},
            {R"({"op":"context_menu","id":"doc","item_id":"rename","item":"Copy"})", ok_line, {"rename"}},
            {R"({"op":"context_menu","id":"doc","item_id":"renamed"})",
             failure_line(R"(context_menu \"doc\": no item id \"renamed\")", true), {}},
            {R"({"op":"context_menu","id":"doc","item":"Native"})",
             failure_line(R"(context_menu \"doc\": \"Native\" runs a native command (no yat action))", false), {}},
            {R"({"op":"context_menu","id":"doc","item":"Later"})",
             failure_line(R"(context_menu \"doc\": \"Later\" is disabled)", true), {}},
            {R"({"op":"context_menu","id":"doc"})",
             failure_line("context_menu: needs `item_id:`, `item:` or `key:`", false), {}},
            {R"({"op":"context_menu","id":"bare","item":"Copy"})",
             failure_line(R"(context_menu \"bare\": the element has no menu)", true), {}},
            {R"({"op":"context_menu","id":"gone"})", failure_line(R"(no element \"gone\")", true), {}},
            {R"({"op":"context_menu","id":"gone","item":"Copy","if_present":true})", ok_line, {}},
        });
    // Enabled between attempts: the next attempt runs it.
    *later_enabled = true;
    // The same step was refused as disabled in the table above; only the flag has changed since.
    expect_actions(self, log, {{R"({"op":"context_menu","id":"doc","item":"Later"})", ok_line, {"later"}}});
}

YAT_LOOP_TEST(ExecutorTest, MenuStepsSearchTheMenuBar) {
    self.start();
    std::vector<std::string> log;
    Actions action(log);
    // "Open" sits directly in "File" and again in "File ▸ Recent". The path ["Recent"] reaches the
    // inner one without naming "File", and ["File"] takes the direct child only, although the
    // other also lies beneath it.
    core::set_menu_bar({
        submenu("File",
                {item("Open", action("open")), submenu("Recent", {item("Open", action("open recent"), "recent")}),
                 item("Print", 0), item("Sync", action("sync"), std::nullopt, false), settings_item(action("settings"))}),
    });
    // In a `menu` step `id` names the item, whereas in `context_menu` it names the element and the
    // item goes in `item_id`. An unknown id and a disabled item can be retried; an ambiguous
    // title, a native selector or an empty step cannot.
    expect_actions(
        self, log,
        {
            {R"({"op":"menu","item":"Open"})",
             failure_line(R"(menu: \"Open\" is ambiguous — disambiguate with path: [\"File\", \"File ▸ Recent\"])",
                          false),
             {}},
            {R"({"op":"menu","item":"Open","path":["Recent"]})", ok_line, {"open recent"}},
            {R"({"op":"menu","item":"Open","path":["File"]})", ok_line, {"open"}},
            // A role item with no title of its own, chosen by the label it shows.
            {R"({"op":"menu","item":"Settings"})", ok_line, {"settings"}},
            {R"({"op":"menu","item":"Settings","path":["File"]})", ok_line, {"settings"}},
            // The id decides; the title is not looked at.
            {R"({"op":"menu","id":"recent","item":"Print"})", ok_line, {"open recent"}},
            {R"({"op":"menu","id":"missing"})", failure_line(R"(menu: no item id \"missing\")", true), {}},
            {R"({"op":"menu","item":"Print"})",
             failure_line(R"(menu: \"Print\" runs a native selector (no yat action) — not invokable from yatscript)",
                          false),
             {}},
            {R"({"op":"menu","item":"Sync"})", failure_line(R"(menu: \"Sync\" is disabled)", true), {}},
            {R"({"op":"menu"})", failure_line("menu: needs `id:`, `item:` or `key:`", false), {}},
        });
}

YAT_LOOP_TEST(ExecutorTest, StandardCommandKeysRunTheirRegisteredAction) {
    self.start();
    // No bar is installed, so no item carries the command. Nothing registered: the
    // key's localized title is what was not found.
    const std::string missing = self.reply_line(R"({"op":"menu","key":"yat_preferences"})");
    // Only the head and tail of the line are compared, because the title between them depends on
    // the language.
    EXPECT_TRUE(missing.starts_with(R"({"ok":false,"error":"menu: no item \")")) << missing;
    EXPECT_TRUE(missing.ends_with(R"(\"","retryable":true,"screenshot_unsupported":false})")) << missing;
    EXPECT_EQ(missing.find("yat_preferences"), std::string::npos) << "the title, not the key: " << missing;

    int opened = 0;
    // The same key that found nothing above must now reach this registration. The builder counts
    // its calls and returns an empty piece, so the test needs no real preferences content.
    core::register_preferences(spec::AppSpec{},
                               std::make_shared<const std::function<core::BoxedPiece()>>([&opened] {
                                   ++opened;
                                   return pieces::empty_piece();
                               }));
    // With a bar installed, the ok reply below could come from one of its items; an empty bar
    // leaves the registered action as the way the key was served.
    ASSERT_TRUE(core::menu_bar_snapshot().empty());
    EXPECT_EQ(self.reply_line(R"({"op":"menu","key":"yat_preferences"})"), ok_line);
    EXPECT_EQ(opened, 1);
}

// A bar of every item kind; toggles, segments and the search report to one
// handler, the button runs a menu action.
YAT_LOOP_TEST(ExecutorTest, ToolbarStepsDeliverWhatTheNativeItemWould) {
    self.start();
    std::vector<std::string> log;
    // One handler serves the toggle, the segments and the search field, so the logged kind is what
    // tells their events apart.
    const spec::MenuActionId handler = core::register_toolbar_handler(
        std::make_shared<const std::function<void(const core::ToolbarEvent&)>>([&log](const core::ToolbarEvent& e) {
            // Writes the four fields whatever the kind. In "event 2  true 0" the double space is
            // the empty text, and the 0 is an index that a toggle does not use.
            log.push_back(fmt::format("event {} {} {} {}", e.kind, e.text, e.toggled, e.index));
        }));
    const spec::MenuActionId press = core::register_menu_action([&log] { log.push_back("pressed"); });
    using Kind = spec::ToolbarItemKind;
    // Valid indexes are 0 to 2. The rows ask for 3, the first value past the end, and for 2, the
    // last that is accepted.
    const std::vector<spec::ToolbarSegment> three{{"a", {}}, {"b", {}}, {"c", {}}};
    // Binds the items to the main window. "idle" has neither an action nor a kind of its own,
    // which gives the "has no command" reply; "off" has an action but is disabled.
    core::register_toolbar_source_without_predicate(
        core::ToolbarHost::window(self.tree->main_root()),
        {
            {.id = "share", .action = press},
            {.id = "off", .action = press, .enabled = false},
            {.id = "idle"},
            {.id = "bold", .kind = {Kind::ToggleButton{false}}, .action = handler},
            {.id = "view", .kind = {Kind::Segmented{three, 0}}, .action = handler},
            {.id = "find", .kind = {Kind::SearchField{"", "Find", {}}}, .action = handler},
        });
    // A disabled toolbar item is refused as not retryable, unlike a disabled menu item. A toggle
    // and a segmented item need their new state in the step and are not flipped or advanced by
    // default. Submitting a search sends the text change first (kind 0) and then the submission
    // (kind 1), both with the text, so "milk" is logged twice.
    expect_actions(
        self, log,
        {
            {R"({"op":"toolbar","item":"share"})", ok_line, {"pressed"}},
            {R"({"op":"toolbar","item":"off"})", failure_line(R"(toolbar: \"off\" is disabled)", false), {}},
            {R"({"op":"toolbar","item":"idle"})", failure_line(R"(toolbar: \"idle\" has no command)", false), {}},
            {R"({"op":"toolbar","item":"bold"})",
             failure_line(R"(toolbar: \"bold\" is a toggle — say `on: true` or `on: false`)", false), {}},
            {R"({"op":"toolbar","item":"bold","on":true})", ok_line, {"event 2  true 0"}},
            {R"({"op":"toolbar","item":"view"})",
             failure_line(R"(toolbar: \"view\" is segmented — say `index: <n>`)", false), {}},
            {R"({"op":"toolbar","item":"view","index":3})",
             failure_line(R"(toolbar: \"view\" has 3 segments, asked for 3)", false), {}},
            {R"({"op":"toolbar","item":"view","index":2})", ok_line, {"event 3  false 2"}},
            {R"({"op":"toolbar","item":"find","submit":true})",
             failure_line(R"(toolbar: submitting \"find\" needs `text:` (or `key:`))", false), {}},
            {R"({"op":"toolbar","item":"find","text":"milk","submit":true})", ok_line,
             {"event 0 milk false 0", "event 1 milk false 0"}},
            {R"({"op":"toolbar","item":"nothing"})", failure_line(R"(toolbar: no item \"nothing\")", true), {}},
            // `input` reaches a toolbar's text field by its id, as typing there does; other items take no text.
            {R"({"op":"input","id":"find","text":"eggs"})", ok_line, {"event 0 eggs false 0"}},
            {R"({"op":"input","id":"bold","text":"eggs"})", failure_line(R"(no element \"bold\")", true), {}},
            // No search item on the bar and no navigation search field: not there (yet).
            {R"({"op":"toolbar","item":"yat::search","text":"x"})",
             failure_line(R"(toolbar: no item \"yat::search\")", true), {}},
        });
}

// The argument is inserted between the marks U+2068 and U+2069, which isolate its text direction.
// With "ham" the text is therefore "eggs and ham" with these two invisible characters around
// "ham", and the expected events must contain them.
constexpr localization::CatalogLocale search_texts[] = {{"en", "query = eggs and { $what }\n"}};

YAT_LOOP_TEST(ExecutorTest, ToolbarSearchRidesTheNavigationSearchField) {
    self.start();
    localization::install_app_catalog("en", search_texts);
    const NodeId field = self.element("yat.search_field", "search");
    // This registration is what makes "yat::search" resolve without any toolbar item; in the test
    // before, the same name is not found.
    core::register_search_field(field);
    // When a step has both `text` and `key`, the key wins: "unused" reaches no event. `submit`
    // adds SearchSubmitted after SearchChanged, while `input` sends the change alone. A step
    // without text or key is refused as not retryable, since there is nothing to deliver.
    expect_rows(
        self,
        {
            {R"({"op":"toolbar","item":"yat::search","text":"unused","key":"query","args":{"what":"ham"},
                 "submit":true})",
             ok_line,
             {"@search SearchChanged(eggs and \u2068ham\u2069)", "@search SearchSubmitted(eggs and \u2068ham\u2069)"}},
            {R"({"op":"input","id":"yat::search","text":"ham"})", ok_line, {"@search SearchChanged(ham)"}},
            {R"({"op":"toolbar","item":"yat::search"})",
             failure_line("toolbar: yat::search rides the navigation surface here, which takes text (or key) only",
                          false),
             {}},
        });
}

}  // namespace
}  // namespace yat::script::testing
