// Incoming URLs: which launch requests are URLs, and the drain that offers queued
// URLs to the handlers or keeps them as the pending deep link.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "yat/core/testing/core_test.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/spec/pending_link.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;

class Urls : public CoreTest {};

// URLs queued by tests before this one (their drains went to a loop now gone).
void discard_waiting_urls() {
    // The drain comes first because it can itself leave a pending link: with no handler to take
    // them, the last waiting URL ends up there. Taking the link afterwards empties both places.
    drain_open_urls();
    (void)spec::take_pending_link();
}

// The handler keeps a reference to the vector, which must outlive the handler's last use; the
// answer it gives is copied.
UrlHandler recording(std::vector<std::string>& seen, bool handled = true) {
    return std::make_shared<const std::function<bool(const std::string&)>>([&seen, handled](const std::string& url) {
        seen.push_back(url);
        return handled;
    });
}

YAT_CORE_TEST(Urls, RequestsThatLookLikeUrlsArePostedAndTheFilesStay) {
    discard_waiting_urls();
    std::vector<std::string> urls;
    add_url_handler(recording(urls));
    struct Case {
        std::string request;
        bool url;
    };
    // Five of the thirteen are URLs, so of the fifteen requests below eight must remain once the
    // two empty ones are dropped.
    const Case cases[] = {
        {"C:\\notes.txt", false},   // a drive letter is no scheme
        {"file:///a", false},       // "file:" URLs are files
        {"rel/path", false},        // no colon
        {"mailto:someone", true},   // no "://" needed
        {"app://list/inbox", true},
        {"ab:x", true},             // two characters are enough
        {":x", false},
        {"a+b.c-1:x", true},
        {"my app:x", false},        // a blank is no scheme character
        {"/abs/path:x", false},
        {"file:", false},
        {"FILE:x", true},           // only the lower-case prefix is a file
        {"süß:x", false},           // ASCII only
    };
    std::vector<std::string> requests{""};
    for (const Case& c : cases) requests.push_back(c.request);
    requests.push_back("");
    // The vector is edited in place: URLs move to the queue and the files remain. The handler runs
    // only in the loop turn that follows.
    take_url_requests(requests);
    loop.run_pending();

    std::vector<std::string> expected_urls, expected_files;
    for (const Case& c : cases) {
        EXPECT_EQ(looks_like_url(c.request), c.url) << c.request;
        (c.url ? expected_urls : expected_files).push_back(c.request);
    }
    EXPECT_EQ(requests, expected_files) << "files stay in order; empty entries are dropped";
    EXPECT_EQ(urls, expected_urls) << "URLs reach the handler in order";
}

YAT_CORE_TEST(Urls, TheFirstHandlerThatTakesAUrlEndsItsOffer) {
    discard_waiting_urls();
    std::vector<std::string> first, second, third;
    add_url_handler(recording(first, false));
    add_url_handler(recording(second, true));
    add_url_handler(recording(third, true));
    post_open_url("app://a");
    loop.run_pending();
    EXPECT_EQ(first, std::vector<std::string>{"app://a"});
    EXPECT_EQ(second, std::vector<std::string>{"app://a"});
    EXPECT_TRUE(third.empty());
    // A URL that was taken leaves no pending link behind.
    EXPECT_EQ(spec::peek_pending_link(), std::nullopt);
}

YAT_CORE_TEST(Urls, AUrlNobodyTakesBecomesThePendingLink) {
    discard_waiting_urls();
    std::vector<std::string> seen;
    add_url_handler(recording(seen, false));
    struct Case {
        std::string url, link;
    };
    // The link is what follows the first "://", so a second one stays in it; without any, the
    // whole URL is kept.
    for (const Case& c : {Case{"app://list/inbox", "list/inbox"}, Case{"mailto:someone", "mailto:someone"},
                          Case{"a://b://c", "b://c"}}) {
        post_open_url(c.url);
        loop.run_pending();
        EXPECT_EQ(spec::take_pending_link(), c.link) << c.url;
    }
    post_open_url("app://one");
    post_open_url("app://two");
    loop.run_pending();
    EXPECT_EQ(spec::take_pending_link(), "two") << "the latest URL replaces an earlier one";
    // Three from the loop above and two here: a declined URL is still offered once.
    EXPECT_EQ(seen.size(), 5u);
}

YAT_CORE_TEST(Urls, HandlersMayPostAndRegisterWhileTheDrainRuns) {
    discard_waiting_urls();
    std::vector<std::string> seen, late;
    add_url_handler(std::make_shared<const std::function<bool(const std::string&)>>([&](const std::string& url) {
        seen.push_back(url);
        if (url == "app://first") {
            post_open_url("app://from-handler");
            add_url_handler(recording(late));
        }
        return false;
    }));
    post_open_url("app://first");
    loop.run_pending();
    EXPECT_EQ(seen, (std::vector<std::string>{"app://first", "app://from-handler"}));
    EXPECT_EQ(late, std::vector<std::string>{"app://from-handler"}) << "added during an offer: offered later URLs";
    // The second URL was taken by the late handler, so it does not replace the link left by the
    // first.
    EXPECT_EQ(spec::take_pending_link(), "first");
}

YAT_CORE_TEST(Urls, AFailingHandlerLeavesTheRestForTheNextDrain) {
    discard_waiting_urls();
    std::vector<std::string> seen;
    add_url_handler(std::make_shared<const std::function<bool(const std::string&)>>([&](const std::string& url) {
        seen.push_back(url);
        if (url == "app://bad") throw std::runtime_error("handler failed");
        return true;
    }));
    post_open_url("app://bad");
    post_open_url("app://good");
    // Drained directly, so the exception reaches the test. The failing URL has already left the
    // queue and is not offered again; the one behind it stays for the next call.
    EXPECT_THROW(drain_open_urls(), std::runtime_error);
    EXPECT_EQ(seen, std::vector<std::string>{"app://bad"});
    drain_open_urls();
    EXPECT_EQ(seen, (std::vector<std::string>{"app://bad", "app://good"}));
}

YAT_CORE_TEST(Urls, UrlsFromManyThreadsArriveOnceEachInTheirThreadsOrder) {
    discard_waiting_urls();
    std::vector<std::string> seen;
    add_url_handler(recording(seen));
    constexpr int threads = 4, per_thread = 100;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([t] {
            for (int n = 0; n < per_thread; ++n) post_open_url("app://" + std::to_string(t) + "/" + std::to_string(n));
        });
    // Joining first makes sure all 400 URLs are queued before the check that none has been
    // delivered.
    for (auto& poster : posters) poster.join();
    EXPECT_TRUE(seen.empty()) << "only the UI thread delivers";
    loop.run_pending();

    ASSERT_EQ(seen.size(), std::size_t{threads * per_thread});
    // The number expected next from each thread. Threads may interleave freely, but a lost,
    // repeated or swapped URL breaks its thread's count.
    std::vector<int> next(threads, 0);
    for (const std::string& url : seen) {
        const int t = url[6] - '0';
        EXPECT_EQ(url, "app://" + std::to_string(t) + "/" + std::to_string(next[t])) << "out of its thread's order";
        ++next[t];
    }
}

}  // namespace
}  // namespace yat::core
