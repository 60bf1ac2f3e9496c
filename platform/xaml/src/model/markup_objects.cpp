// XamlReader's reach into rich text, flyouts, menus, command bars, the search
// box and dialogs: the classes markup names, and where a child element or
// text inside them goes (their content property, as markup writers expect).
#include <functional>
#include <string_view>

#include "model/properties.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/dialogs.hpp"
#include "yat/platform/xaml/documents.hpp"

namespace xaml::impl {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace docs = Microsoft::UI::Xaml::Documents;
namespace input = Microsoft::UI::Xaml::Input;

namespace {

// Each instantiation is a plain function of one signature, so the table in make_markup_object can
// hold a pointer to it whatever class it makes.
template <class T>
IInspectable make_markup() {
    return T();
}

// Throws with both sides named: a child whose record is named Span, refused where a menu item
// belongs, reads "a Span as a menu item". The class name is read from the child's node, so the
// handle must not be empty.
[[noreturn]] void refuse_child(const IInspectable& child, const char* as) {
    throw hresult_error(E_XAMLPARSEFAILED, to_hstring(std::string("a ") + child.node()->cls->name + " as " + as));
}

// A child of the wrong class is a markup error, not a failed cast.
template <class T>
T child_as(const IInspectable& child, const char* as) {
    if (auto c = child.try_as<T>()) return c;
    // No return is needed after this call, since refuse_child is declared never to return.
    refuse_child(child, as);
}

// The four command classes are commands only through their own handle types.
muxc::ICommandBarElement as_command(const IInspectable& child) {
    // Each class is tried in turn because the conversion to ICommandBarElement is made from the
    // concrete handle. A further command class needs its own line here, or its elements are
    // refused.
    if (auto c = child.try_as<muxc::AppBarButton>()) return c;
    if (auto c = child.try_as<muxc::AppBarToggleButton>()) return c;
    if (auto c = child.try_as<muxc::AppBarSeparator>()) return c;
    if (auto c = child.try_as<muxc::AppBarElementContainer>()) return c;
    refuse_child(child, "a command");
}

}  // namespace

// Makes a new object for a class name, matched exactly and with case. A null handle means the name
// is not in this table, which leaves the caller free to look elsewhere or report it; nothing is
// thrown for it.
IInspectable make_markup_object(std::string_view name) {
    static const std::pair<std::string_view, IInspectable (*)()> makers[] = {
        {"Run", &make_markup<docs::Run>},
        {"Span", &make_markup<docs::Span>},
        {"Bold", &make_markup<docs::Bold>},
        {"Italic", &make_markup<docs::Italic>},
        {"Underline", &make_markup<docs::Underline>},
        {"Hyperlink", &make_markup<docs::Hyperlink>},
        {"LineBreak", &make_markup<docs::LineBreak>},
        {"Flyout", &make_markup<muxc::Flyout>},
        {"MenuFlyout", &make_markup<muxc::MenuFlyout>},
        {"MenuFlyoutItem", &make_markup<muxc::MenuFlyoutItem>},
        {"ToggleMenuFlyoutItem", &make_markup<muxc::ToggleMenuFlyoutItem>},
        {"MenuFlyoutSeparator", &make_markup<muxc::MenuFlyoutSeparator>},
        {"MenuFlyoutSubItem", &make_markup<muxc::MenuFlyoutSubItem>},
        {"MenuBar", &make_markup<muxc::MenuBar>},
        {"MenuBarItem", &make_markup<muxc::MenuBarItem>},
        {"KeyboardAccelerator", &make_markup<input::KeyboardAccelerator>},
        {"CommandBar", &make_markup<muxc::CommandBar>},
        {"AppBarButton", &make_markup<muxc::AppBarButton>},
        {"AppBarToggleButton", &make_markup<muxc::AppBarToggleButton>},
        {"AppBarSeparator", &make_markup<muxc::AppBarSeparator>},
        {"AppBarElementContainer", &make_markup<muxc::AppBarElementContainer>},
        {"AutoSuggestBox", &make_markup<muxc::AutoSuggestBox>},
        {"ContentDialog", &make_markup<muxc::ContentDialog>},
    };
    // A linear search over a table built once, on the first call; the first entry with the name
    // wins.
    for (auto& [n, make] : makers)
        if (n == name) return make();
    return nullptr;
}

// Finds the collection `name` of `target` and returns a function that appends one child to it. The
// result is empty when the target has no such collection, so callers test it before use. The
// function keeps the collection handle rather than the target, and a child's class is checked only
// when the function is called: finding a collection succeeds even if the child is later refused.
std::function<void(const IInspectable&)> markup_collection(const IInspectable& target, std::string_view name) {
    if (name == "Inlines") {
        if (auto t = target.try_as<muxc::TextBlock>())
            return [items = t.Inlines()](const IInspectable& c) { items.Append(child_as<docs::Inline>(c, "an inline")); };
        if (auto s = target.try_as<docs::Span>())
            return [items = s.Inlines()](const IInspectable& c) { items.Append(child_as<docs::Inline>(c, "an inline")); };
    }
    if (name == "Items") {
        if (auto m = target.try_as<muxc::MenuFlyout>())
            return [items = m.Items()](const IInspectable& c) { items.Append(child_as<muxc::MenuFlyoutItemBase>(c, "a menu item")); };
        if (auto m = target.try_as<muxc::MenuFlyoutSubItem>())
            return [items = m.Items()](const IInspectable& c) { items.Append(child_as<muxc::MenuFlyoutItemBase>(c, "a menu item")); };
        if (auto m = target.try_as<muxc::MenuBarItem>())
            return [items = m.Items()](const IInspectable& c) { items.Append(child_as<muxc::MenuFlyoutItemBase>(c, "a menu item")); };
        // A MenuBar takes only MenuBarItem children, whereas the three menu classes above take any
        // MenuFlyoutItemBase.
        if (auto m = target.try_as<muxc::MenuBar>())
            return [items = m.Items()](const IInspectable& c) { items.Append(child_as<muxc::MenuBarItem>(c, "a menu bar item")); };
    }
    // Both command lists go through as_command, so they accept and refuse the same classes.
    if (auto bar = target.try_as<muxc::CommandBar>()) {
        if (name == "PrimaryCommands")
            return [items = bar.PrimaryCommands()](const IInspectable& c) { items.Append(as_command(c)); };
        if (name == "SecondaryCommands")
            return [items = bar.SecondaryCommands()](const IInspectable& c) { items.Append(as_command(c)); };
    }
    return nullptr;
}

// Puts a child element where markup expects it. True means it was placed; false means the parent
// is none of these classes and nothing was changed, so the caller must place it. A child of the
// wrong class throws instead of giving false.
bool append_markup_child(const IInspectable& parent, const IInspectable& child) {
    // A child element of these goes to their content collection, not to Content.
    if (parent.try_as<muxc::CommandBar>()) {
        // The appender can be called untested here: the parent is known to be a CommandBar, for
        // which this name yields a function. SecondaryCommands is reached only by naming it to
        // markup_collection.
        markup_collection(parent, "PrimaryCommands")(child);
        return true;
    }
    if (auto flyout = parent.try_as<muxc::Flyout>()) {
        // Content is assigned, not appended to, so a second child element is assigned over the
        // first.
        flyout.Content(child_as<mux::UIElement>(child, "a flyout's content"));
        return true;
    }
    // The order of the two names does not matter: TextBlock and Span answer to the first, the menu
    // classes to the second.
    for (std::string_view name : {"Inlines", "Items"})
        if (auto append = markup_collection(parent, name)) {
            append(child);
            return true;
        }
    return false;
}

// The counterpart of append_markup_child for character data, with the same meaning of false. A
// TextBlock gets false here, although it takes child elements through its Inlines.
bool append_markup_text(const IInspectable& target, const hstring& text) {
    if (auto run = target.try_as<docs::Run>()) {
        // This replaces the run's text, so a second piece of text given to the same Run does not
        // add to the first.
        run.Text(text);
        return true;
    }
    if (auto span = target.try_as<docs::Span>()) {
        // Text in a span becomes a Run of its own, appended in turn with the child elements. Thus
        // "a", a Bold, then "b" yields three inlines in that order.
        docs::Run run;
        run.Text(text);
        span.Inlines().Append(run);
        return true;
    }
    return false;
}

}  // namespace xaml::impl
