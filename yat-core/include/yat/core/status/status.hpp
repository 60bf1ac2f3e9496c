// The status area at launch and the shield state: two small per-thread services
// of the shell.
//
// The status area (a strip of status items a window may show) is shown or left as
// the host created it, once at launch, by its visibility mode. The shield state
// records which shields (blocking overlays) are up; views ask whether any is and
// re-run when that changes. Nothing in this program adds a status item, changes the
// mode or raises a shield, so at run time the launch step applies nothing and no
// shield is up.
//
// One-shot frame callbacks, the third service of this kind, are the frame-request
// registry of frames.hpp. UI thread only.
#pragma once

#include "yat/reactive/trigger.hpp"

namespace yat::core {

// Called once by the launch after the tree is installed.
void apply_status_visibility_at_launch();
// Whether any status item is registered (closing the last window then does not
// quit under the Automatic policy).
bool has_status_items();

// Whether a shield is up; an effect that asks re-runs when the shields change.
bool shield_active();
// Notified whenever the set of raised shields changes; created on first use under
// the root scope and kept for the thread's life.
reactive::Trigger shields_changed();

}  // namespace yat::core
