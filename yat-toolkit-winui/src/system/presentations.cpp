// Dialogs, prompts and pickers: the request's texts as the shim reads them.
// The shim answers each presentation once, later, under its id.
#include <type_traits>

#include "yat/spec/dialog_texts.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/system/system_operations.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace {

using Request = spec::PresentSpec;

// Copies each button's label and role in the dialog's order, in the form that the title and role
// encoders take.
spec::DialogButtons buttons_of(const Request::Dialog& dialog) {
    std::vector<spec::DialogButton> buttons;
    for (const Request::Button& button : dialog.buttons) buttons.push_back({button.label, button.role});
    return buttons;
}

}  // namespace

// Picks the shim call by the type of the request, at compile time for each alternative. This only
// starts the presentation: nothing is returned, and the id is handed on unchanged so that the
// later answer can be matched to its request.
void winui_present(std::uint64_t presentation, const spec::PresentSpec& request, void* owner) {
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            // Shared by all kinds, so each request type must have a title. This text and those
            // below are named locals because the shim receives bare pointers, which have to stay
            // valid until the call returns.
            const ShimText title = to_c_string(r.title);
            if constexpr (std::is_same_v<R, Request::Prompt>) {
                // A missing message is passed as an empty string, so the shim always gets a
                // pointer.
                const ShimText message = to_c_string(r.message.value_or(""));
                const ShimText placeholder = to_c_string(r.placeholder);
                const ShimText initial = to_c_string(r.initial_text);
                const ShimText confirm = to_c_string(r.confirm_title);
                const ShimText cancel = to_c_string(r.cancel_title);
                yat_xaml_present_prompt(presentation, title.c_str(), message.c_str(), placeholder.c_str(),
                                        initial.c_str(), confirm.c_str(), cancel.c_str(), owner);
            } else if constexpr (std::is_same_v<R, Request::OpenFiles>) {
                const ShimText filters = to_c_string(spec::file_type_filters(r.filters));
                yat_xaml_present_file_open(presentation, title.c_str(), filters.c_str(), r.allow_multiple ? 1 : 0,
                                           owner);
            } else if constexpr (std::is_same_v<R, Request::OpenFolder>) {
                // Choosing a folder needs no file filters, only the title.
                yat_xaml_present_folder_open(presentation, title.c_str(), owner);
            } else if constexpr (std::is_same_v<R, Request::SaveFile>) {
                const ShimText name = to_c_string(r.suggested_name);
                const ShimText filters = to_c_string(spec::file_type_filters(r.filters));
                yat_xaml_present_file_save(presentation, title.c_str(), name.c_str(), filters.c_str(), owner);
            } else {
                // The remaining case is the dialog. Since buttons_of takes only that type, a new
                // kind of request needs its own branch above before this compiles.
                const spec::DialogButtons buttons = buttons_of(r);
                const ShimText message = to_c_string(r.message.value_or(""));
                // Titles and roles travel as two separate texts. Both are made from the same
                // button list, so they describe the same buttons in the same order.
                const ShimText titles = to_c_string(spec::dialog_button_titles(buttons));
                const ShimText roles = to_c_string(spec::dialog_button_roles(buttons));
                yat_xaml_present_dialog(presentation, title.c_str(), message.c_str(), titles.c_str(), roles.c_str(),
                                        owner);
            }
        },
        request.request);
}

// The id must be the one given to winui_present; it alone tells the shim which presentation to
// close.
void winui_dismiss_presented(std::uint64_t presentation) { yat_xaml_dismiss_dialog(presentation); }

}  // namespace yat::winui
