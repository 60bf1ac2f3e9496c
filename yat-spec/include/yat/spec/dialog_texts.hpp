// The flat texts with which the toolkit shim presents dialogs and file pickers:
// list entries separated by U+001F, values inside an entry by ",". The file
// filters are those of the presentation request (present_spec.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "yat/spec/present_spec.hpp"

namespace yat::spec {

struct DialogButton {
    std::string title;
    std::uint8_t role = 0;  // handed to the native dialog as it is
    friend bool operator==(const DialogButton&, const DialogButton&) = default;
};

// The confirm and cancel titles of the text-entry form.
struct ConfirmCancelTitles {
    std::string confirm;
    std::string cancel;
    friend bool operator==(const ConfirmCancelTitles&, const ConfirmCancelTitles&) = default;
};

// A dialog's buttons: none, an explicit list, or the two-title form.
using DialogButtons = std::variant<std::monostate, std::vector<DialogButton>, ConfirmCancelTitles>;

std::string dialog_button_titles(const DialogButtons& buttons);
// The roles as decimal numbers joined by ","; "0,1" for the two-title form.
std::string dialog_button_roles(const DialogButtons& buttons);
// "label|ext,ext" per filter, joined by U+001F; pickers of other kinds pass none.
std::string file_type_filters(std::span<const FileTypeFilter> filters);

}  // namespace yat::spec
