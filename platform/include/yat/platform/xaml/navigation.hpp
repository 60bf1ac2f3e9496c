#pragma once
#include "yat/platform/xaml/imagery.hpp"
