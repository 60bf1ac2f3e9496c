/*
 * Gathers the texts a planner run gives off and searches them for the needles a test names.
 * Construction starts the log and standard error captures, the patch observer feeds a shared
 * recording during the run, and `places_holding` goes through the sources one after another: log,
 * standard error, HTTP activity, recording, folders. The scan and the destructor share
 * `capturing_errors_`, so that the captured stream is fetched exactly once.
 */
#include "leak_watch.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include "yat/core/tree/native_props.hpp"
#include "yat/part_http/activity_log.hpp"

namespace tavrin::e2e {

namespace {

bool holds_any(std::string_view text, const std::vector<std::string>& needles) {
    // An empty needle is skipped: find("") succeeds at position 0 of any text and would report
    // every place.
    for (const std::string& needle : needles)
        if (!needle.empty() && text.find(needle) != std::string_view::npos) return true;
    return false;
}

// The texts a patch shows on a native view; none for a patch that shows none.
std::vector<std::string> patch_texts(const yat::core::BoxedProps& patch) {
    namespace core = yat::core;
    // Each patch type is a variant holding one alternative at a time, so a patch adds at most one
    // text. A new kind of patch that shows text needs a branch here, or the recording misses it.
    std::vector<std::string> out;
    if (const auto* p = patch.get<core::TextFieldPatch>()) {
        if (const auto* t = std::get_if<core::text_field_patch::Text>(p)) out.push_back(t->text);
        if (const auto* t = std::get_if<core::text_field_patch::Placeholder>(p)) out.push_back(t->text);
    }
    if (const auto* p = patch.get<core::TextAreaPatch>())
        if (const auto* t = std::get_if<core::text_area_patch::Text>(p)) out.push_back(t->text);
    if (const auto* p = patch.get<core::LabelPatch>()) {
        if (const auto* t = std::get_if<core::label_patch::Text>(p)) out.push_back(t->text);
        if (const auto* t = std::get_if<core::label_patch::StyledText>(p)) out.push_back(t->text);
    }
    if (const auto* p = patch.get<core::ButtonPatch>()) {
        if (const auto* t = std::get_if<core::button_patch::Title>(p)) out.push_back(t->title);
        if (const auto* t = std::get_if<core::button_patch::TitleImage>(p)) out.push_back(t->title);
    }
    return out;
}

}  // namespace

// Members are initialised in the order the class declares them, so the level is set before the log
// capture starts. Standard error is captured last, in the body.
LeakWatch::LeakWatch() : level_("YAT_LOG", "trace"), logs_(yat::LogLevel::trace) {
    ::testing::internal::CaptureStderr();
}

LeakWatch::~LeakWatch() {
    // A watch that was not scanned must still end its capture, because googletest allows one
    // capture of standard error at a time. The text is thrown away.
    if (capturing_errors_) (void)::testing::internal::GetCapturedStderr();
}

void LeakWatch::watch_folder(std::filesystem::path folder) { folders_.push_back(std::move(folder)); }

void LeakWatch::record(std::string text) { recording_->push_back(std::move(text)); }

void LeakWatch::record_patches(yat::core::testing::FakeBackend& fake) {
    // The observer holds its own share of the recording instead of a pointer to the watch, so the
    // vector lives as long as either of them. The assignment replaces any observer the fake had
    // before.
    fake.update_observer = [recording = recording_](yat::core::NativeHandle, std::string_view,
                                                     const yat::core::BoxedProps& patch) {
        for (std::string& text : patch_texts(patch)) recording->push_back(std::move(text));
    };
}

std::vector<std::string> LeakWatch::places_holding(const std::vector<std::string>& needles) {
    std::vector<std::string> places;
    for (const std::string& line : logs_.lines())
        if (holds_any(line, needles)) places.push_back("log: " + line);
    if (capturing_errors_) {
        // Cleared before the fetch, so the destructor does not fetch again. A second scan passes
        // over this source but still reads the others.
        capturing_errors_ = false;
        if (holds_any(::testing::internal::GetCapturedStderr(), needles)) places.emplace_back("standard error");
    }
    // The activity log belongs to the process, so requests made before this watch was built count
    // as well if they are still in it.
    for (const auto& entry : yat::http::process_activity_log()->entries()) {
        const yat::http::ActivityRecord record = entry->record();
        // The outcome is searched too, though the reported place leaves it out; an entry that has
        // none adds an empty text.
        const std::string text = record.method + " " + record.url + " " + record.outcome.value_or("");
        if (holds_any(text, needles)) places.push_back("activity: " + record.method + " " + record.url);
    }
    for (const std::string& text : *recording_)
        if (holds_any(text, needles)) places.push_back("recording: " + text);
    for (const auto& folder : folders_) {
        // The directory iterator throws on a missing folder, while a folder that the run did not
        // create simply holds nothing.
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (holds_any(bytes, needles)) places.push_back("file: " + entry.path().string());
        }
    }
    return places;
}

}  // namespace tavrin::e2e
