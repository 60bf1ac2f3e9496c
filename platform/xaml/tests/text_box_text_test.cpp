// A text box edits its text where it lies: after each key, paste and undo its
// text is what the edit makes of the text before, and every copy of the text
// taken before (a handler's, a reader's) keeps what it held.
#include <functional>
#include <string>
#include <vector>

#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"

namespace xaml_tests {
namespace {
// Its own names: the test files are compiled in batches.
namespace edited_text {

TEST(XamlHstring, AnEditWritesOnlyABufferNoCopyShares) {
    struct Row {
        const char* name;
        std::u16string text;
        std::size_t at, removed;
        std::u16string inserted, edited;
    } rows[] = {
        {"typed at the start", u"note", 0, 0, u"a ", u"a note"},
        {"typed in the middle", u"note", 2, 0, u"\U0001F642", u"no\U0001F642te"},
        {"typed at the end", u"note", 4, 0, u"s", u"notes"},
        {"a letter taken", u"no\u00E9te", 2, 1, u"", u"note"},
        {"all taken", u"note", 0, 4, u"", u""},
        {"into an empty text", u"", 0, 0, u"first", u"first"},
        {"past the end: at the end", u"note", 9, 3, u"!", u"note!"},
    };
    for (const Row& row : rows) {
        hstring alone(row.text);
        alone.replace(row.at, row.removed, row.inserted);
        EXPECT_EQ(alone.str(), row.edited) << row.name;
        hstring shared(row.text);
        const hstring copy = shared;
        shared.replace(row.at, row.removed, row.inserted);
        EXPECT_EQ(shared.str(), row.edited) << row.name << ", shared";
        EXPECT_EQ(copy.str(), row.text) << row.name << ": the copy keeps its text";
    }
}

struct Step {
    const char* name;
    std::int32_t caret;  // where the caret is put first; -1: where it is
    std::function<void(driver::Driver&)> act;
    std::u16string text;  // the box's text after it
};

void key_with(driver::Driver& d, WORD modifier, WORD key) {
    d.key_down(modifier);
    d.press(key);
    d.key_up(modifier);
}

TEST(XamlTextBox, EachEditLeavesTheTextItMakesAndCopiesTakenBeforeKeepTheirs) {
    run([] {
        driver::Driver d(500, 300);
        muxc::TextBox box;
        box.Width(400);
        box.AcceptsReturn(true);
        box.TextWrapping(mux::TextWrapping::Wrap);
        d.root().Children().Append(box);
        box.Text(u"first line\rmiddle \u00E9\U0001F642 line\rlast");
        d.frame();
        // Copies the handler keeps, as a binding keeps its last value, and what each held then.
        std::vector<hstring> seen;
        std::vector<std::u16string> held_then;
        box.TextChanged([&](auto&&, auto&&) {
            seen.push_back(box.Text());
            held_then.push_back(seen.back().str());
        });
        box.Focus(mux::FocusState::Programmatic);
        const Step steps[] = {
            {"typed at the start", 0, [](driver::Driver& d) { d.type(u"A"); },
             u"Afirst line\rmiddle \u00E9\U0001F642 line\rlast"},
            {"typed before a pair", 20, [](driver::Driver& d) { d.type(u"\u00FC"); },
             u"Afirst line\rmiddle \u00E9\u00FC\U0001F642 line\rlast"},
            {"Backspace after a pair takes it whole", 23, [](driver::Driver& d) { d.press(VK_BACK); },
             u"Afirst line\rmiddle \u00E9\u00FC line\rlast"},
            {"Enter in a line", 7, [](driver::Driver& d) { d.press(VK_RETURN); },
             u"Afirst \rline\rmiddle \u00E9\u00FC line\rlast"},
            {"Backspace across a line break", 13, [](driver::Driver& d) { d.press(VK_BACK); },
             u"Afirst \rlinemiddle \u00E9\u00FC line\rlast"},
            {"Delete at the text's start", 0, [](driver::Driver& d) { d.press(VK_DELETE); },
             u"first \rlinemiddle \u00E9\u00FC line\rlast"},
            {"typed at the end", 100000, [](driver::Driver& d) { d.type(u"ing \U0001F642"); },
             u"first \rlinemiddle \u00E9\u00FC line\rlasting \U0001F642"},
            {"undo", -1, [](driver::Driver& d) { key_with(d, VK_CONTROL, 'Z'); },
             u"first \rlinemiddle \u00E9\u00FC line\rlasting "},
            {"redo", -1, [](driver::Driver& d) { key_with(d, VK_CONTROL, 'Y'); },
             u"first \rlinemiddle \u00E9\u00FC line\rlasting \U0001F642"},
            {"all selected and typed over", -1, [](driver::Driver& d) {
                 key_with(d, VK_CONTROL, 'A');
                 d.type(u"x");
             }, u"x"},
        };
        for (const Step& step : steps) {
            if (step.caret >= 0) box.Select(step.caret, 0);
            const hstring before = box.Text();
            const std::u16string held = before.str();
            const std::size_t heard = seen.size();
            step.act(d);
            d.frame();
            EXPECT_EQ(box.Text().str(), step.text) << step.name;
            EXPECT_EQ(before.str(), held) << step.name << ": a copy taken before keeps its text";
            ASSERT_GT(seen.size(), heard) << step.name << " raises TextChanged";
            EXPECT_EQ(seen.back().str(), step.text) << step.name;
        }
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].str(), held_then[i]) << "the handler's copy " << i << " keeps its text";
        // A letter typed over itself changes nothing: no TextChanged, as a write of the same text.
        box.Text(u"same");
        box.Select(1, 1);
        const std::size_t heard = seen.size();
        d.type(u"a");
        EXPECT_EQ(box.Text(), hstring(u"same"));
        EXPECT_EQ(box.SelectionStart(), 2);
        EXPECT_EQ(seen.size(), heard);
    });
}

}  // namespace edited_text
}  // namespace
}  // namespace xaml_tests
