// The per-thread model record's state, shared by the files of this library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/model/change.hpp"
#include "yat/model/model_record.hpp"

namespace yat::model {

struct ModelRecord {
    using Listeners = std::vector<std::pair<std::uint64_t, std::shared_ptr<const ChangeListener>>>;

    // An open batch collects every change notified while it is open.
    Guarded<std::optional<std::vector<Change>>> batch;
    Guarded<Listeners> listeners;
    std::optional<std::string> origin;
    std::uint64_t next_listener_id = 0;
    std::uint32_t model_operation_depth = 0;
    bool model_operation_flag = false;
    bool quiet = false;
};

using ThreadModelRecord = ThreadRecord<ModelRecord>;

}  // namespace yat::model
