// A text box lays out again only what an edit changed: after each key, paste
// and undo it shows what a box given the same text and selection shows.
#include <cstring>
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

#include "xaml_fixture.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/platform/win32/input.hpp"

namespace xaml_tests {
namespace {
// Its own names: the test files are compiled in batches.
namespace edited_layout {

// A box, and a button that takes the focus from it; the window shows either
// the box edited or a new one in its place.
template <class Box>
struct Scene {
    driver::Driver d{420, 400};
    std::function<void(Box&)> set_up;
    muxc::StackPanel panel;
    Box box;
    muxc::Button elsewhere;

    explicit Scene(std::function<void(Box&)> how) : set_up(std::move(how)) {
        box.Width(300);
        set_up(box);
        elsewhere.Content(box_value(u"elsewhere"));
        panel.Children().Append(box);
        panel.Children().Append(elsewhere);
        d.root().Children().Append(panel);
        d.frame();
    }
    // The window with `shown` in the box's place, without focus, `start` and
    // `length` selected.
    std::vector<std::uint8_t> showing(const Box& shown, std::int32_t start, std::int32_t length) {
        panel.Children().RemoveAt(0);
        panel.Children().InsertAt(0, shown);
        elsewhere.Focus(mux::FocusState::Programmatic);
        if constexpr (std::is_same_v<Box, muxc::TextBox>) shown.Select(start, length);
        d.frame();
        return d.render_png();
    }
    // The edited box against a new one given its text.
    bool shows_as_anew(std::int32_t start, std::int32_t length) {
        std::vector<std::uint8_t> edited = showing(box, start, length);
        Box anew;
        anew.Width(300);
        set_up(anew);
        if constexpr (std::is_same_v<Box, muxc::TextBox>) anew.Text(box.Text());
        else anew.Password(box.Password());
        bool same = edited == showing(anew, start, length);
        showing(box, start, length);
        return same;
    }
};

void set_clipboard(std::u16string_view text) {
    std::vector<std::uint8_t> bytes((text.size() + 1) * 2);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    yat::platform::put_clipboard_block(CF_UNICODETEXT, std::move(bytes));
}

struct Step {
    const char* name;
    std::int32_t caret;  // where the caret is put first; -1: where it is
    std::function<void(driver::Driver&)> act;
};

void key_with_control(driver::Driver& d, WORD key) {
    d.key_down(VK_CONTROL);
    d.press(key);
    d.key_up(VK_CONTROL);
}

// Each step on the edited box, then the edited box against a new one with its
// text, with the edited box's selection; or, for a line wider than the box
// (which scrolls as its caret moved), at the text's start and at its end.
void expect_steps_show_as_anew(const std::function<void(muxc::TextBox&)>& set_up, const std::vector<Step>& steps,
                               bool at_the_ends = false) {
    Scene<muxc::TextBox> scene(set_up);
    for (const Step& step : steps) {
        scene.box.Focus(mux::FocusState::Programmatic);
        if (step.caret >= 0) scene.box.Select(step.caret, 0);
        step.act(scene.d);
        scene.d.frame();
        if (!at_the_ends) {
            EXPECT_TRUE(scene.shows_as_anew(scene.box.SelectionStart(), scene.box.SelectionLength())) << step.name;
            continue;
        }
        auto end = static_cast<std::int32_t>(scene.box.Text().size());
        EXPECT_TRUE(scene.shows_as_anew(0, 0)) << step.name << ", at the start";
        EXPECT_TRUE(scene.shows_as_anew(end, 0)) << step.name << ", at the end";
    }
}

TEST(XamlTextBoxLayout, AManyLineBoxShowsAfterEachEditWhatANewBoxShows) {
    run([] {
        std::u16string text;
        for (int p = 0; p < 6; ++p) text += u"paragraph " + std::u16string(1, u'A' + p) + u" of words that wrap onto a second line\r";
        auto set_up = [&](muxc::TextBox& box) {
            box.AcceptsReturn(true);
            box.TextWrapping(mux::TextWrapping::Wrap);
            box.Text(text);
        };
        const auto middle = static_cast<std::int32_t>(text.find(u'\r', text.size() / 2));
        set_clipboard(u"pasted \U0001F642 and \u05E9\u05DC\u05D5\u05DD\rnew line");
        expect_steps_show_as_anew(set_up, {
            {"letters typed at a paragraph's end", middle, [](driver::Driver& d) { d.type(u"xyz"); }},
            {"a long word that wraps", -1, [](driver::Driver& d) { d.type(u" supercalifragilisticexpialidocious"); }},
            {"Enter", 30, [](driver::Driver& d) { d.press(VK_RETURN); }},
            {"Backspace joins two paragraphs", -1, [](driver::Driver& d) { d.press(VK_BACK); d.press(VK_BACK); }},
            {"a paste with a pair, right-to-left text and a break", 12,
             [](driver::Driver& d) { key_with_control(d, 'V'); }},
            {"Backspace takes back half a pair's character", -1, [](driver::Driver& d) {
                 d.press(VK_LEFT);
                 d.press(VK_LEFT);
                 d.press(VK_LEFT);
                 d.press(VK_LEFT);
                 d.press(VK_LEFT);
                 d.press(VK_BACK);
             }},
            {"undo", -1, [](driver::Driver& d) { key_with_control(d, 'Z'); }},
            {"Delete at the text's start", 0, [](driver::Driver& d) { d.press(VK_DELETE); }},
            {"typing at the text's end", 100000, [](driver::Driver& d) { d.type(u"the end"); }},
        });
    });
}

TEST(XamlTextBoxLayout, ALongLineShowsAfterEachEditWhatANewBoxShows) {
    run([] {
        std::u16string text;
        while (text.size() < 3000) text += u"word ";
        auto set_up = [&](muxc::TextBox& box) { box.Text(text); };
        expect_steps_show_as_anew(set_up, {
            {"typing at the end", 100000, [](driver::Driver& d) { d.type(u"xy"); }},
            {"typing near the start", 3, [](driver::Driver& d) { d.type(u"ab"); }},
            {"a word deleted", 40, [](driver::Driver& d) { key_with_control(d, VK_BACK); }},
        }, true);
    });
}

TEST(XamlTextBoxLayout, APasswordBoxShowsAfterEachKeyWhatANewBoxShows) {
    run([] {
        Scene<muxc::PasswordBox> scene([](muxc::PasswordBox&) {});
        struct Row {
            const char* name;
            std::u16string typed;
            int backspaces;
        } rows[] = {{"typed", u"se", 0}, {"a pair typed", u"cr\U0001F642t", 0}, {"one taken back", u"", 1},
                    {"two taken back", u"", 2}, {"one more typed", u"!", 0}};
        for (const Row& row : rows) {
            scene.box.Focus(mux::FocusState::Programmatic);
            for (int i = 0; i < row.backspaces; ++i) scene.d.press(VK_BACK);
            if (!row.typed.empty()) scene.d.type(row.typed);
            scene.d.frame();
            EXPECT_TRUE(scene.shows_as_anew(0, 0)) << row.name;
        }
    });
}

}  // namespace edited_layout
}  // namespace
}  // namespace xaml_tests
