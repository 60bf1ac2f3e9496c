// The per-thread localization record: three cells, each borrowed on its own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decimal/icu_number.hpp"
#include "localizer/localizer.hpp"
#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"

namespace yat::localization {

struct LocalizationRecord {
    // Absent until the first operation that needs it.
    LocalizerCell localizer;
    // Tags added by `add_available_locales`, in order, without duplicates.
    Guarded<std::vector<std::string>> available_locales;
    // (locale tag, grouping) to its CLDR decimal formatter; null records a tag no
    // formatter could be made for.
    Guarded<std::map<std::pair<std::string, bool>, std::unique_ptr<decimal::DecimalFormatter>>> decimal_formatters;
};

inline LocalizationRecord& record() { return ThreadRecord<LocalizationRecord>::get(); }

}  // namespace yat::localization
