// Text fields: creation and change reports, text, placeholder, selection and
// the input settings.
#include <algorithm>
#include <map>
#include <string>

#include "host/guard.hpp"
#include "textfields/field_registry.hpp"
#include "yat/platform/xaml/text_input.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace muxi = ::xaml::Microsoft::UI::Xaml::Input;

// Maps each field's handle to the alive flag its change handler also holds. Writing false through
// the flag silences that handler, while erasing the entry only drops one reference and leaves the
// flag's value as it was.
std::map<void*, std::shared_ptr<bool>>& field_registry() {
    static std::map<void*, std::shared_ptr<bool>> registry;
    return registry;
}

// The callback gets a pointer into a temporary string that dies when the call returns, so a
// receiver that needs the text later must copy it. A null callback drops the report.
void report_text(YatXamlTextFn on_change, uint64_t context, const ::xaml::hstring& text) {
    if (on_change != nullptr) on_change(context, hstring_to_utf8(text).c_str());
}

// UTF-16 offset after `count` code points of `text` (a surrogate pair is one);
// a negative count is the start, a count past the end the end.
int32_t utf16_offset(std::u16string_view text, int32_t count) {
    std::size_t at = 0;
    // For the four units of "a😀b", a count of 2 steps from 0 to 1 and then over the pair to 3, so
    // the answer is 3. A surrogate without its partner advances by one unit, which keeps the loop
    // moving on malformed text.
    for (int32_t passed = 0; passed < count && at < text.size(); ++passed) {
        bool pair = at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF && text[at + 1] >= 0xDC00 &&
                    text[at + 1] <= 0xDFFF;
        at += pair ? 2 : 1;
    }
    return static_cast<int32_t>(at);
}

// Code points in the first `units` UTF-16 units of `text`; a pair cut in two
// counts as one, so an offset inside it reads as the one after it.
int32_t code_points_before(std::u16string_view text, int32_t units) {
    int32_t count = 0;
    // The clamp comes before the cast because a negative value turned into size_t would be huge
    // and count the whole text. With "a😀b" and 2 units, the loop counts "a", then the pair that
    // begins at 1, and answers 2.
    for (std::size_t at = 0; at < text.size() && at < static_cast<std::size_t>(std::max(units, 0)); ++count) {
        bool pair = at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF && text[at + 1] >= 0xDC00 &&
                    text[at + 1] <= 0xDFFF;
        at += pair ? 2 : 1;
    }
    return count;
}

muxi::InputScopeNameValue scope_for(int32_t kind, bool password) {
    using V = muxi::InputScopeNameValue;
    // A password keeps a password scope whatever kind is asked for; only kind 5 changes it, to the
    // numeric PIN form.
    if (password) return kind == 5 ? V::NumericPin : V::Password;
    switch (kind) {
    case 1: return V::PersonalFullName;
    case 2: return V::EmailSmtpAddress;
    case 3: return V::Url;
    case 4: return V::TelephoneNumber;
    case 5: return V::Number;
    default: return V::Default;
    }
}

// The first name of a scope; `none` when there is no scope or it has no names.
muxi::InputScopeNameValue scope_value(const muxi::InputScope& scope, muxi::InputScopeNameValue none) {
    if (!scope || scope.Names().Size() == 0) return none;
    return scope.Names().GetAt(0).NameValue();
}

muxi::InputScope scope_of(muxi::InputScopeNameValue value) {
    muxi::InputScope scope;
    scope.Names().Append(muxi::InputScopeName(value));
    return scope;
}

}  // namespace

void* field_new(bool secure, const ::xaml::hstring& text, const ::xaml::hstring& placeholder, uint64_t context,
                YatXamlTextFn on_change) {
    // Ownership is shared between the registry and the handler's capture, so the handler can still
    // read the flag after the entry has been erased.
    auto alive = std::make_shared<bool>(true);
    void* handle = nullptr;
    if (secure) {
        muxc::PasswordBox box;
        box.Password(text);
        box.PlaceholderText(placeholder);
        // The text is read from the sender rather than from a captured `box`: a control whose own
        // handler held a strong reference to it would keep itself alive.
        box.PasswordChanged([alive, context, on_change](const ::xaml::IInspectable& sender, const mux::RoutedEventArgs&) {
            if (*alive) report_text(on_change, context, sender.as<muxc::PasswordBox>().Password());
        });
        handle = box_element(box);
    } else {
        muxc::TextBox box;
        box.Text(text);
        box.PlaceholderText(placeholder);
        box.TextChanged([alive, context, on_change](const ::xaml::IInspectable& sender, const muxc::TextChangedEventArgs&) {
            if (*alive) report_text(on_change, context, sender.as<muxc::TextBox>().Text());
        });
        handle = box_element(box);
    }
    // The handle already exists when the map insertion may throw. Releasing it here prevents a
    // leak, since the caller never receives it.
    try {
        field_registry()[handle] = alive;
    } catch (...) {
        release_handle(handle);
        throw;
    }
    return handle;
}

// Hands out shared ownership, so a caller can look the flag up first and clear it later, as the
// plain/secure switch does once the new control is in place.
std::shared_ptr<bool> field_alive_flag(void* handle) {
    auto found = field_registry().find(handle);
    return found != field_registry().end() ? found->second : nullptr;
}

// An unknown handle is ignored, so this may be called for handles that were never fields. It does
// not stop reports by itself, because the handler keeps its own reference to a flag that is still
// true.
void forget_field(void* handle) {
    field_registry().erase(handle);
}

namespace body {

void* yat_xaml_text_field_new(const char* text, const char* placeholder, uint64_t context, YatXamlTextFn on_change) {
    return field_new(false, hstring_from_utf8(text), hstring_from_utf8(placeholder), context, on_change);
}

// Judged by the control's actual type, not by a stored setting, so it needs no update when a
// switch builds a new control.
int32_t yat_xaml_field_is_secure(void* field) { return element_of(field).try_as<muxc::PasswordBox>() ? 1 : 0; }

// Writes only a different text: pushing back what the field just reported
// neither moves the caret nor reports again.
void yat_xaml_text_field_set_text(void* field, const char* text) {
    ::xaml::hstring wanted = hstring_from_utf8(text);
    mux::UIElement element = element_of(field);
    if (auto box = element.try_as<muxc::TextBox>()) {
        if (box.Text() != wanted) box.Text(wanted);
    } else if (auto password = element.try_as<muxc::PasswordBox>()) {
        if (password.Password() != wanted) password.Password(wanted);
    }
}

void yat_xaml_text_field_set_placeholder(void* field, const char* text) {
    mux::UIElement element = element_of(field);
    if (auto box = element.try_as<muxc::TextBox>())
        box.PlaceholderText(hstring_from_utf8(text));
    else if (auto password = element.try_as<muxc::PasswordBox>())
        password.PlaceholderText(hstring_from_utf8(text));
}

// `start` and `end` count code points, whereas the control counts UTF-16 units, so both ends are
// converted against the current text.
void yat_xaml_text_field_set_selection(void* field, int32_t start, int32_t end) {
    mux::UIElement element = element_of(field);
    if (auto box = element.try_as<muxc::TextBox>()) {
        ::xaml::hstring text = box.Text();
        // Select takes a start and a length. In "a😀b", the range 1 to 2 becomes offsets 1 and 3,
        // hence a start of 1 and a length of 2.
        int32_t from = utf16_offset(text, start);
        box.Select(from, utf16_offset(text, end) - from);
    } else if (auto password = element.try_as<muxc::PasswordBox>()) {
        // A password offers only the whole of it.
        ::xaml::hstring text = password.Password();
        // An end past the text is clamped by the conversion, so 0 to 9 on a four-character
        // password still selects all. A range such as 1 to 4 leaves the selection alone.
        if (start == 0 && utf16_offset(text, end) == static_cast<int32_t>(text.size())) password.SelectAll();
    }
}

// The reverse of setting a selection: unit offsets go back to code points. An answer of 0 leaves
// both outputs untouched, and either pointer may be null when the caller wants only the other end.
int32_t yat_xaml_text_field_selection(void* field, int32_t* start, int32_t* end) {
    mux::UIElement element = element_of(field);
    // A password box keeps its caret to itself.
    auto box = element.try_as<muxc::TextBox>();
    if (!box) return 0;
    ::xaml::hstring text = box.Text();
    const int32_t from = box.SelectionStart();
    if (start != nullptr) *start = code_points_before(text, from);
    // The end is counted from the start of the text, not from the selection, because the result is
    // a position and not a length.
    if (end != nullptr) *end = code_points_before(text, from + box.SelectionLength());
    return 1;
}

// Each property is compared before it is written, so repeating the same settings leaves the
// control alone.
void yat_xaml_field_set_input_scope(void* field, int32_t read_only, int32_t content_kind, int32_t no_spell_check) {
    mux::UIElement element = element_of(field);
    if (auto box = element.try_as<muxc::TextBox>()) {
        // One flag drives both spell checking and text prediction.
        bool proofing = no_spell_check == 0;
        if (box.IsReadOnly() != (read_only != 0)) box.IsReadOnly(read_only != 0);
        if (box.IsSpellCheckEnabled() != proofing) box.IsSpellCheckEnabled(proofing);
        if (box.IsTextPredictionEnabled() != proofing) box.IsTextPredictionEnabled(proofing);
        auto target = scope_for(content_kind, false);
        // A box without a scope reads as Default, so an ordinary content kind does not give it a
        // needless scope object.
        if (scope_value(box.InputScope(), muxi::InputScopeNameValue::Default) != target) box.InputScope(scope_of(target));
    } else if (auto password = element.try_as<muxc::PasswordBox>()) {
        // PasswordBox has no read-only property, so read-only is imitated by making it unreachable
        // by pointer and Tab. Focus has to be given up as well, since a box that already holds it
        // would go on taking keys.
        if (read_only != 0 && password.FocusState() != mux::FocusState::Unfocused) ::yat_xaml_set_focused(field, 0);
        bool reachable = read_only == 0;
        if (password.IsHitTestVisible() != reachable) password.IsHitTestVisible(reachable);
        if (password.IsTabStop() != reachable) password.IsTabStop(reachable);
        auto target = scope_for(content_kind, true);
        // Here a missing scope reads as Password, so a new one is attached only when the wanted
        // value differs, as for a PIN.
        if (scope_value(password.InputScope(), muxi::InputScopeNameValue::Password) != target)
            password.InputScope(scope_of(target));
    }
}

}  // namespace body

}  // namespace yat::xaml
