// The presentation request and answer types the core passes between a task, the
// tree and the backend; they live with the design vocabulary so that its dialog
// text encoders can read them.
#pragma once

#include "yat/spec/present_spec.hpp"

namespace yat::core {

using spec::FileTypeFilter;
using spec::PresentAnswer;
using spec::PresentSpec;

}  // namespace yat::core
