// Kept for the tree's own sources; the declaration is public.
#pragma once

#include "yat/core/default_container_layout.hpp"
