// The waits of the automation engine, in one place so that tests can shrink them.
// The defaults are the ones a running application uses.
#pragma once

#include <chrono>

namespace yat::script {

struct AutomationTimings {
    using ms = std::chrono::milliseconds;
    ms start_delay{300};       // before the first bind: the application gets going first
    ms bind_retry{250};        // between binds while the port is busy
    ms bind_give_up{15'000};   // after this the server gives up for the run
    ms send_timeout{15'000};   // a client that stops reading loses its connection
    ms first_request{10'000};  // a connection must send a right-token request by then
    // Until its first line is complete, a waiting connection must send its first
    // byte within `first_byte` (a driver may connect before it knows what to ask);
    // from then on it has `first_line_slack` and `first_line_per_kib` more for each
    // KiB it sent: 10 KiB/s at least, so a byte now and then buys little.
    ms first_byte{10'000};
    ms first_line_slack{1'000};
    ms first_line_per_kib{100};
    double step_window_secs = 5;    // how long a step is retried when it has no window of its own
    double main_timeout_secs = 30;  // the wait for the UI thread when the environment names none
    ms retry_pause{100};       // between retries of a retryable failure
    ms fast_retry_pause{16};   // when the executor asked for a retry after one frame
};

}  // namespace yat::script
