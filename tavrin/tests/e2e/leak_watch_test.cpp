// The leak watch finds a secret in each place it watches, so a clean scan of a
// planner's run means something.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "leak_watch.hpp"
#include "yat/base/log.hpp"
#include "yat/part_http/activity_log.hpp"
#include "yat/part_http_testing/fake_transport.hpp"
#include "yat/testing/temp_dir.hpp"

namespace tavrin::e2e {
namespace {

// A text that shows up nowhere by chance.
std::string fresh_secret(std::string_view name) {
    // The process id separates runs and the counter separates calls, so two tests in one process
    // never share a text: the first call with "planted" in process 4711 gives
    // "planted-4711-1-x7Qz".
    static int count = 0;
    return std::string(name) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + "-x7Qz";
}

TEST(LeakWatch, FindsASecretPlantedInEachPlaceItWatches) {
    // `found` and `activity` are declared outside the inner scope because the expectations are
    // built after the watch has gone. `folder` is declared before the watch and so outlives it.
    const std::string secret = fresh_secret("planted");
    yat::testing::TempDir folder;
    std::vector<std::string> found;
    std::uint64_t activity = 0;
    {
        LeakWatch watch;
        watch.watch_folder(folder.path());
        YAT_LOG(trace, "tavrin::test", "logged on purpose: {}", secret);
        std::fputs(("written on purpose: " + secret + "\n").c_str(), stderr);
        // Pushes out whatever the C library still buffers, so the line has left the process before
        // the scan.
        std::fflush(stderr);
        watch.record("shown on purpose: " + secret);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the text is in the file before the scan reads it.
        std::ofstream(folder.path() / "prefs.store") << "kept on purpose: " << secret;
        yat::http::TransportRequest request;
        request.method = "GET";
        request.url = "https://e.test/" + secret;
        yat::http::make_recording_transport(std::make_shared<yat::http::testing::FakeTransport>(),
                                            std::make_shared<yat::http::ActivityLog>(), false)
            ->send(std::move(request), std::make_shared<yat::http::testing::RecordingSink>());
        // The send above has just added the newest entry to the process-wide log. Its id is part
        // of the trace line expected below and depends on what ran earlier, so it is read rather
        // than written out.
        activity = yat::http::process_activity_log()->entries().back()->record().id;
        found = watch.places_holding({secret});
    }
    // The request's own trace names it too.
    const std::vector<std::string> expected{"log: TRACE tavrin::test: logged on purpose: " + secret,
                                            "log: TRACE yat_part_http::activity: #" + std::to_string(activity) +
                                                " GET https://e.test/" + secret + " []",
                                            "standard error",
                                            "activity: GET https://e.test/" + secret,
                                            "recording: shown on purpose: " + secret,
                                            "file: " + (folder.path() / "prefs.store").string()};
    // Comparing whole vectors fixes the order and the number of findings, so a place reported
    // twice fails as surely as one left out.
    EXPECT_EQ(found, expected);
}

TEST(LeakWatch, FindsNothingWhereNothingWasPlanted) {
    yat::testing::TempDir folder;
    std::ofstream(folder.path() / "file") << "nothing to see";
    // The file exists before the watch does here, unlike in the test above, so this also covers a
    // folder that already has contents when it is added.
    LeakWatch watch;
    watch.watch_folder(folder.path());
    YAT_LOG(trace, "tavrin::test", "a line");
    watch.record("a recording");
    EXPECT_EQ(watch.places_holding({fresh_secret("absent"), ""}), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavrin::e2e
