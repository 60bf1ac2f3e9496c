// The step executor's fixture: the real tree over the fake backend behind a
// recording host, nodes carrying element ids under the main root, and the core's
// event observer recording every injected event as a short text. A step is given
// as a client writes it and decoded as the server decodes it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/script_protocol/reply/response.hpp"

namespace yat::script::testing {

// "Tap(50,20)", "Pressed", "Drag(25,12.5 25,12.5 1)"; events of other kinds by name.
std::string describe(const core::NativeEvent& event);

// Registers the element ids this test process declares ("test.button"). The
// declarations are gathered once per process, at the first catalogue request (a
// step run through the dispatcher makes one), so every test that may come first
// calls this before.
void declare_test_element_ids();

// The reply lines tests expect.
inline const std::string ok_line = R"({"ok":true,"retryable":false,"screenshot_unsupported":false})";
// A failure's line; `quoted_error` is the error as it stands in JSON (escapes kept).
std::string failure_line(std::string_view quoted_error, bool retryable);

class ExecutorTest : public core::testing::TreeFixture {
public:
    // Builds the recorded tree and starts observing; call first in the body.
    void start();

    // A node of `kind` under the main root carrying `id`, with `frame` as its
    // frame (none: no frame) and created with `props`.
    NodeId element(std::string_view kind, std::string id, std::optional<core::Rect> frame = core::Rect{0, 0, 100, 40},
                   core::PropsRef props = core::PropsRef());
    // Built from props of the given type.
    template <class Props>
    NodeId element_with(std::string_view kind, std::string id, const Props& props) {
        return element(kind, std::move(id), core::Rect{0, 0, 100, 40}, core::PropsRef::of(props));
    }

    // Decodes the step as the server does and runs one attempt of it as dispatch
    // number `sequence`.
    script_protocol::Response attempt(std::string_view step_json, std::uint32_t sequence = 1);
    // The attempt's reply line, without the line feed.
    std::string reply_line(std::string_view step_json);

    // What the observer saw, "@node " prefixed when `with_targets`.
    std::vector<std::string> events(bool with_targets = false) const;
    void clear_events() { observed_.clear(); }

    std::map<std::uint64_t, std::optional<core::Rect>> frames;

private:
    std::vector<std::pair<std::uint64_t, core::NativeEvent>> observed_;
    std::map<std::uint64_t, std::string> names_;
};

// One step of a table: the step, its reply line, the events seen ("@id Event").
struct StepRow {
    const char* step;
    std::string reply;
    std::vector<std::string> events;
};
// Runs the rows in order, each from a clean event record.
void expect_rows(ExecutorTest& self, std::initializer_list<StepRow> rows);

}  // namespace yat::script::testing
