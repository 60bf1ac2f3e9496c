// Command bars and the search box, driven through clicks, keys and typing.
#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace xaml_tests {
namespace {

using Reason = muxc::AutoSuggestionBoxTextChangeReason;

// Puts the three events of one search box into a single log, so a test checks their order as well
// as their content. The handlers capture this, so a Search must stay where it was built while its
// box can raise events; a copy would share the box, and its events would still go to the first
// one's log.
struct Search {
    muxc::AutoSuggestBox box;
    std::vector<std::string> log;
    explicit Search(driver::Driver& d) {
        box.Width(200);
        muxc::Canvas::SetLeft(box, 10);
        muxc::Canvas::SetTop(box, 10);
        d.root().Children().Append(box);
        box.TextChanged([this](const muxc::AutoSuggestBox& sender, const muxc::AutoSuggestBoxTextChangedEventArgs& e) {
            // The reason is logged as its number: 0 for the user's typing, 1 for a change by code,
            // 2 for a suggestion chosen.
            log.push_back("text " + std::to_string(static_cast<int>(e.Reason())) + " " + ::xaml::to_string(sender.Text()));
        });
        box.SuggestionChosen([this](auto&&, const muxc::AutoSuggestBoxSuggestionChosenEventArgs& e) {
            log.push_back("chosen " + ::xaml::to_string(unbox_value<hstring>(e.SelectedItem())));
        });
        box.QuerySubmitted([this](auto&&, const muxc::AutoSuggestBoxQuerySubmittedEventArgs& e) {
            log.push_back("query " + ::xaml::to_string(e.QueryText()) +
                          (e.ChosenSuggestion() ? " chosen" : ""));
        });
    }
};

TEST(XamlAutoSuggestBox, TextChangedSaysWhetherCodeOrTheUserChangedTheText) {
    run([] {
        driver::Driver d(400, 300);
        Search s(d);
        s.box.PlaceholderText(u"Search");
        s.box.Text(u"milk");
        s.box.Text(u"milk");  // the same text raises nothing
        d.frame();
        d.click(s.box);
        // The expected log needs the caret at the end of the text after the click: Backspace makes
        // milk into mil, and the t makes it milt. Enter then submits without a suggestion, so the
        // query line has no "chosen" after it.
        d.press(VK_BACK);
        d.type(u"t");
        d.press(VK_RETURN);
        EXPECT_EQ(s.box.TextBoxPart().Text(), hstring(u"milt"));
        EXPECT_EQ(s.log, (std::vector<std::string>{"text 1 milk", "text 0 mil", "text 0 milt", "query milt"}));
    });
}

TEST(XamlAutoSuggestBox, SuggestionsAreChosenWithTheArrowKeysOrAClick) {
    run([] {
        driver::Driver d(400, 300);
        Search s(d);
        s.box.TextChanged([&](auto&&, const muxc::AutoSuggestBoxTextChangedEventArgs& e) {
            // Choosing a suggestion changes the text too, with reason 2. Without this check each
            // arrow key would replace the list it is moving through.
            if (e.Reason() == Reason::UserInput)
                s.box.ItemsSource(::xaml::single_threaded_vector<IInspectable>(
                    {box_value(u"apples"), box_value(u"apricots")}));
        });
        d.frame();
        d.click(s.box);
        d.type(u"a");
        EXPECT_TRUE(s.box.IsSuggestionListOpen());
        // Each Down chooses the next row and writes it into the box at once, which gives a chosen
        // line and a text line: apples, then apricots. Enter adds only the query, with the last
        // row chosen as its suggestion.
        d.press(VK_DOWN);
        d.press(VK_DOWN);
        d.press(VK_RETURN);
        EXPECT_FALSE(s.box.IsSuggestionListOpen());
        EXPECT_EQ(s.log, (std::vector<std::string>{"text 0 a", "chosen apples", "text 2 apples", "chosen apricots",
                                                   "text 2 apricots", "query apricots chosen"}));
        s.log.clear();
        // Shortens apricots to apricot. As this is user input, the handler above fills the list
        // again, which opens it for the click.
        d.press(VK_BACK);
        d.frame();
        // The list is shown in a popup, so it is looked up through the box's XamlRoot. The lines
        // below rely on how it is built: a border around a stack panel with one row for each
        // suggestion.
        auto popups = media::VisualTreeHelper::GetOpenPopupsForXamlRoot(s.box.XamlRoot());
        ASSERT_EQ(popups.size(), 1u);
        auto rows = popups[0].Child().as<muxc::Border>().Child().as<muxc::StackPanel>().Children();
        ASSERT_EQ(rows.Size(), 2u);
        // A click on a row both chooses and submits, so the query follows with no Enter pressed.
        d.click(rows.GetAt(0));
        EXPECT_EQ(s.log, (std::vector<std::string>{"text 0 apricot", "chosen apples", "text 2 apples",
                                                   "query apples chosen"}));
        EXPECT_FALSE(s.box.IsSuggestionListOpen());
    });
}

muxc::AppBarButton command(const char16_t* label, std::int32_t order) {
    muxc::AppBarButton b;
    b.Label(label);
    b.DynamicOverflowOrder(order);
    return b;
}

TEST(XamlCommandBar, CommandsThatDoNotFitOverflowInTheirOrder) {
    run([] {
        driver::Driver d(800, 300);
        struct Case {
            const char* name;
            std::vector<std::int32_t> orders;  // -1: a separator, which takes the order the Parts give it
            std::vector<bool> overflowed;
        };
        // The bar is made one pixel too narrow, so the room of one command is enough to gain.
        // Commands with order 0 leave singly from the end, and only after those with an order: in
        // the second case the one with order 1 goes before the one with 2. Commands that share an
        // order above 0 leave together, so the third case loses two where one would do.
        const Case cases[] = {
            {"no orders: the last first", {0, 0, 0, 0}, {false, false, false, true}},
            {"lowest order first", {2, 1, 0, 0}, {false, true, false, false}},
            {"equal orders together", {1, 1, 0, 0}, {true, true, false, false}},
            {"a separator with its command", {0, 1, -1, 0}, {false, true, true, false}},
        };
        for (const Case& c : cases) {
            muxc::CommandBar bar;
            bar.Content(muxc::StackPanel());
            std::vector<muxc::ICommandBarElement> commands;
            for (std::size_t i = 0; i < c.orders.size(); ++i) {
                if (c.orders[i] < 0) {
                    muxc::AppBarSeparator sep;
                    // The separator copies the order of the entry before it, so a case must not
                    // begin with -1. In the last case it gets 1 from the command at index 1, and
                    // the two overflow together.
                    sep.DynamicOverflowOrder(c.orders[i - 1]);
                    commands.emplace_back(sep);
                } else {
                    commands.emplace_back(command(u"Cut", c.orders[i]));
                }
                bar.PrimaryCommands().Append(commands.back());
            }
            std::vector<std::string> clicked;
            auto settings = command(u"Settings", 0);
            settings.Click([&](auto&&, auto&&) { clicked.push_back("settings"); });
            bar.SecondaryCommands().Append(settings);
            // Wide enough at first for all the commands to lie on the bar, so that their laid-out
            // widths can be summed; the narrow width is worked out from that sum.
            bar.Width(700);
            d.root().Children().Clear();
            d.root().Children().Append(bar);
            d.frame();
            EXPECT_EQ(bar.ActualHeight(), 48) << c.name;
            double all = 0;
            for (auto& cmd : commands) all += cmd.ActualWidth();
            // One pixel short of room for every command and the more button.
            bar.Width(all + bar.MoreButtonPart().ActualWidth() - 1);
            d.frame();
            d.frame();
            for (std::size_t i = 0; i < commands.size(); ++i) {
                // try_as gives null for a separator, which is how the loop tells the two types
                // apart before reading the flag.
                bool out = commands[i].try_as<muxc::AppBarButton>() ? commands[i].as<muxc::AppBarButton>().IsInOverflow()
                                                                    : commands[i].as<muxc::AppBarSeparator>().IsInOverflow();
                EXPECT_EQ(out, c.overflowed[i]) << c.name << " command " << i;
            }
            // The overflow menu holds the overflowed commands, then the secondary ones.
            d.click(bar.MoreButtonPart());
            d.frame();
            // Settings can be clicked only while the menu is open and shows it. The click has to
            // reach the handler once and close the menu as well.
            d.click(settings);
            EXPECT_EQ(clicked, std::vector<std::string>{"settings"}) << c.name;
            EXPECT_FALSE(bar.MoreButtonPart().Flyout().IsOpen()) << c.name;
        }
    });
}

TEST(XamlCommandBar, ContentSitsLeftAndTheMoreButtonShowsOnlyWithAMenu) {
    run([] {
        driver::Driver d(800, 300);
        muxc::CommandBar bar;
        muxc::TextBlock title;
        title.Text(u"Lists");
        bar.Content(title);
        auto add = command(u"Add", 0);
        bar.PrimaryCommands().Append(add);
        bar.Width(600);
        d.root().Children().Append(bar);
        d.frame();
        // An edge is the centre less or plus half the width. The bar stands at the root's left, so
        // the title starts at 0. With no secondary command and nothing overflowed, the more button
        // is collapsed and takes no room, so Add ends at the bar's full 600.
        EXPECT_EQ(driver::centre_of(title).X - title.ActualWidth() / 2, 0);
        EXPECT_EQ(bar.MoreButtonPart().Visibility(), mux::Visibility::Collapsed);
        EXPECT_EQ(driver::centre_of(add).X + add.ActualWidth() / 2, 600);
        // The button still belongs to the first bar here, and an element can have only one parent,
        // so the second bar refuses it.
        EXPECT_THROW(muxc::CommandBar().PrimaryCommands().Append(add), hresult_error);
        bar.PrimaryCommands().RemoveAt(0);
        muxc::CommandBar().PrimaryCommands().Append(add);  // once out of one bar it may join another
    });
}

}  // namespace
}  // namespace xaml_tests
