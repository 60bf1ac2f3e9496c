#include "controls_fixture.hpp"
