// Dialogs, prompts and pickers the application waits on: how they are shown,
// whether one waits, and answering it as the user would.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include <fmt/core.h>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/utf8.hpp"
#include "yat/core/present/present.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/spec/native_registries.hpp"

namespace yat::script::executor {

namespace {

const std::string& title_of(const core::PresentSpec& request) {
    return std::visit([](const auto& kind) -> const std::string& { return kind.title; }, request.request);
}

// The answer the step's fields ask for; the first field that applies wins.
Outcome<core::PresentAnswer> answer_of(const sp::steps::Respond& step) {
    using Answer = core::PresentAnswer;
    if (step.dismiss) return Answer{Answer::Cancelled{}};
    if (step.text) return Answer{Answer::Text{*step.text}};
    if (step.path) {
        // An absolute path is the user's pick as given: any file may be picked,
        // and nothing is written here. A relative one names a file of the
        // automation folder and may not climb out of it.
        if (step.path->starts_with('/')) return Answer{Answer::Paths{{*step.path}}};
        const std::optional<std::filesystem::path> inside = spec::resolve_automation_path(*step.path);
        if (!inside)
            return std::unexpected(
                final_failure(fmt::format("respond: path {} is not a plain relative name", debug_quoted(*step.path))));
        // The folder comes from the environment: its bytes need not be text.
        return Answer{Answer::Paths{{decode_utf8_lossy(inside->native())}}};
    }
    // The index travels as its bits, so a negative one reaches the handler as
    // written rather than being clamped here.
    if (step.button) return Answer{Answer::Button{static_cast<std::uint64_t>(*step.button)}};
    return Answer{Answer::Cancelled{}};
}

}  // namespace

sp::Response dialog_mode(const sp::steps::DialogMode& step) {
    const core::DialogMode mode =
        step.mode == sp::DialogMode::Scripted ? core::DialogMode::Scripted : core::DialogMode::Native;
    // A pending dialog shown one way cannot be answered the other: the core
    // refuses the change, and no retry mends that until the script responds.
    if (auto set = core::set_dialog_mode(mode); !set) return final_failure(set.error());
    return sp::Response::success();
}

sp::Response assert_not_presented() {
    const std::optional<core::PendingDialogInfo> waiting = core::oldest_pending_dialog();
    if (!waiting) return sp::Response::success();
    return retryable(fmt::format("unanswered presentation: {}", debug_quoted(title_of(waiting->request))));
}

sp::Response assert_presented(const sp::steps::AssertPresented& step) {
    const std::optional<core::PendingDialogInfo> waiting = core::oldest_pending_dialog();
    if (!waiting) return retryable("no modal presented");
    if (!step.title) return sp::Response::success();
    const std::string shown = localization::strip_isolation_marks(title_of(waiting->request));
    if (shown == localization::strip_isolation_marks(*step.title)) return sp::Response::success();
    return retryable(fmt::format("modal title {} != expected {}", debug_quoted(shown), debug_quoted(*step.title)));
}

sp::Response respond(const sp::steps::Respond& step) {
    // Dialogs are answered in the order they came, as a user works through a
    // stack of them.
    const std::optional<core::PendingDialogInfo> waiting = core::oldest_pending_dialog();
    if (!waiting) return retryable("no modal to respond to");
    Outcome<core::PresentAnswer> answer = answer_of(step);
    if (!answer) return answer.error();
    core::respond(waiting->id, std::move(*answer));
    reactive::drain_effects();
    return sp::Response::success();
}

}  // namespace yat::script::executor
