// Steps on real pieces: the events the executor posts reach the pieces' handlers
// and end in their bound values, as a user's changes would, and what the pieces
// show is read back by the next step.

#include <gtest/gtest.h>

#include "executor_fixture.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/leaves/slider.hpp"
#include "yat/pieces/leaves/toggle.hpp"
#include "yat/pieces/services.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::script::testing {
namespace {

YAT_LOOP_TEST(ExecutorTest, TogglesAndSlidesBoundPieces) {
    self.start();
    pieces::install_services();
    auto done = reactive::create_signal(false);
    auto volume = reactive::create_signal(0.0);
    auto slider = std::make_unique<pieces::Slider>(reactive::make_binding_cell(volume), 0.0, 1.0);
    slider->step = 0.25;
    auto toggle = std::make_unique<pieces::Toggle>(reactive::make_binding_cell(done));
    const NodeId toggle_node = core::build_boxed_piece(std::move(toggle), self.tree->main_root());
    const NodeId slider_node = core::build_boxed_piece(std::move(slider), self.tree->main_root());
    self.tree->set_element_id(toggle_node, "done");
    self.tree->set_element_id(slider_node, "volume");

    // Without a value the switch flips from what it shows, so twice is back.
    ASSERT_TRUE(self.attempt(R"({"op":"toggle","id":"done"})").ok);
    EXPECT_TRUE(done.get_untracked());
    ASSERT_TRUE(self.attempt(R"({"op":"toggle","id":"done"})").ok);
    EXPECT_FALSE(done.get_untracked());
    ASSERT_TRUE(self.attempt(R"({"op":"toggle","id":"done","value":true})").ok);
    EXPECT_TRUE(done.get_untracked());

    ASSERT_TRUE(self.attempt(R"({"op":"set_value","id":"volume","value":0.6})").ok);
    EXPECT_EQ(volume.get_untracked(), 0.5) << "snapped to the slider's step";
    EXPECT_EQ(self.tree->automation_snapshot(slider_node)->value, 0.5) << "and shown snapped";
}

}  // namespace
}  // namespace yat::script::testing
