#include "yat/pieces/sources/value_source.hpp"

#include <memory>

#include "yat/localization_ui/localized_text.hpp"

namespace yat::pieces {

TextSource localized(localization::LocalizedText text) {
    return core::bound<std::string>([text = std::move(text)] { return text.resolve(); });
}

}  // namespace yat::pieces
