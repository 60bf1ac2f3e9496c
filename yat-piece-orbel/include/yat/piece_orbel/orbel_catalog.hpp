// The Orbel group's message catalogue: sixteen messages in thirteen locales, bound
// to the pages' texts with `LocalizedText::in_catalog`, which registers it with the
// thread's localizer on first use.
#pragma once

#include "yat/localization/catalog.hpp"

namespace yat::piece_orbel {

extern const localization::Catalog ORBEL_CATALOG;

}  // namespace yat::piece_orbel
