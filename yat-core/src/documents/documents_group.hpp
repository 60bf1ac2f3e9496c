// The documents module's state in the core record: where open requests go.
#pragma once

#include "yat/base/guarded.hpp"
#include "yat/core/documents/documents.hpp"

namespace yat::core {

struct DocumentsGroup {
    Guarded<DocumentsHandler> documents_handler;
};

DocumentsGroup& documents_group();

}  // namespace yat::core
