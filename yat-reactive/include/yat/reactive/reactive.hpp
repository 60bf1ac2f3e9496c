// The whole reactive interface: signals, memos, triggers, effects, owner scopes,
// the drain and turn-end work, and the posters to the UI thread.
#pragma once

#include "yat/reactive/effect.hpp"
#include "yat/reactive/memo.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/trigger.hpp"
