// Launch arguments and open requests: the command-line grammar over real files,
// folders and links, the document queue and its handler, a second instance's
// hand-over, and the launch inputs that are decided once per process.
#include "yat/core/documents/documents.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "shell_fixture.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/spec/pending_link.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::core {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using testing::CoreTest;
using testing::ShellFixture;

// A private folder with a file "doc.txt", a folder "folder", links to both and a
// dangling link; removed with everything in it.
class Folder : public yat::testing::TempDir {
public:
    Folder() : TempDir("yat-documents") {
        write("doc.txt");
        fs::create_directory(path() / "folder");
        fs::create_symlink(path() / "doc.txt", path() / "doc-link");
        fs::create_symlink(path() / "folder", path() / "folder-link");
        fs::create_symlink(path() / "gone", path() / "dangling");
    }

    std::string operator/(std::string_view name) const { return (path() / name).string(); }
};

DocumentsHandler recording(std::vector<Texts>& batches) {
    return std::make_shared<const std::function<void(const Texts&)>>(
        [&batches](const Texts& batch) { batches.push_back(batch); });
}

UrlHandler recording_urls(Texts& urls) {
    return std::make_shared<const std::function<bool(const std::string&)>>([&urls](const std::string& url) {
        urls.push_back(url);
        return true;
    });
}

// Batches and URLs left by tests before this one, and this thread's handler.
void discard_waiting_requests() {
    set_open_documents_handler(std::make_shared<const std::function<void(const Texts&)>>([](const Texts&) {}));
    deliver_open_documents();
    set_open_documents_handler(nullptr);
    drain_open_urls();
    (void)spec::take_pending_link();
}

class Documents : public CoreTest {};

// ---- Command-line grammar -------------------------------------------------------------

TEST(LaunchArguments, GrammarOverFilesFoldersAndLinks) {
    const Folder dir;
    const std::string doc = dir / "doc.txt", missing = dir / "missing.txt";
    struct Case {
        const char* name;
        Texts arguments, requests;
    };
    const Case cases[] = {
        {"open-files takes the rest unchanged", {"--yat-open-files", "-x", "", doc}, {"-x", "", doc}},
        {"a URL stays, a missing file and an option go",
         {"app://list/inbox", missing, "-psn_0_1"},
         {"app://list/inbox"}},
        {"open-url last adds nothing", {"--yat-open-url"}, {}},
        {"open-file takes a missing name", {"--yat-open-file", missing}, {missing}},
        {"open-file takes a mail URL", {"--yat-open-file", "mailto:someone"}, {"mailto:someone"}},
        {"options are case-sensitive", {"--YAT-OPEN-FILE", missing, "--yat-open-files"}, {}},
        {"links are followed; folders and dangling links are no documents",
         {dir / "folder", dir / "doc-link", dir / "folder-link", dir / "dangling", doc, ""},
         {dir / "doc-link", doc}},
        {"an option's argument is never an option", {"--yat-open-url", "--yat-open-files", doc}, {"--yat-open-files", doc}},
    };
    for (const Case& c : cases) EXPECT_EQ(scan_launch_arguments(c.arguments), c.requests) << c.name;
}

TEST(LaunchArguments, RelativeNamesOfASecondInstanceBelongToItsFolder) {
    const Folder dir;
    ASSERT_FALSE(fs::exists("doc.txt")) << "this process's folder must not hold the sender's file";
    const Texts arguments{"doc.txt", "missing.txt", "folder", "--yat-open-file", "later.txt",
                          "app://x/y", "--yat-open-file", "mailto:a", "--yat-open-file", "file:rel"};
    EXPECT_EQ(scan_launch_arguments(arguments, dir.str()),
              (Texts{dir / "doc.txt", dir / "later.txt", "app://x/y", "mailto:a", "file:rel"}));
    EXPECT_EQ(scan_launch_arguments(arguments, dir.str() + "/"), scan_launch_arguments(arguments, dir.str()))
        << "one separator";
    // Even with the sender's names in this process's own folder.
    const fs::path own_folder = fs::current_path();
    fs::current_path(dir.path());
    for (std::string_view unplaced : {"relative/folder", ""})
        EXPECT_EQ(scan_launch_arguments(arguments, unplaced),
                  (Texts{"later.txt", "app://x/y", "mailto:a", "file:rel"}))
            << "a folder that is not absolute places nothing: '" << unplaced << "'";
    EXPECT_EQ(scan_launch_arguments(Texts{"doc.txt"}), Texts{"doc.txt"}) << "this process's own names stay its own";
    fs::current_path(own_folder);
}

TEST(LaunchArguments, AppUrlsUseTheSchemeFromTheEnvironment) {
    struct Case {
        std::optional<std::string> scheme;
        std::string path, url;
    };
    const Case cases[] = {
        {std::nullopt, "list/inbox", "yat://list/inbox"},
        {"", "list/inbox", "yat://list/inbox"},
        {"\xff", "myday", "yat://myday"},
        {"tavrin", "a b/%2F?x=1", "tavrin://a b/%2F?x=1"},
        {"tavrin", "", "tavrin://"},
    };
    for (const Case& c : cases) {
        yat::testing::EnvGuard scheme("YAT_APP_SCHEME", c.scheme);
        EXPECT_EQ(app_url(c.path), c.url) << c.scheme.value_or("(unset)");
    }
}

// ---- Open requests --------------------------------------------------------------------

YAT_CORE_TEST(Documents, UrlsGoToTheUrlHandlersAndTheRestIsOneBatch) {
    discard_waiting_requests();
    Texts urls;
    std::vector<Texts> batches;
    add_url_handler(recording_urls(urls));
    set_open_documents_handler(recording(batches));
    loop.run_pending();

    post_open_requests({"file:///a", "", "mailto:someone", "C:\\notes.txt"});
    loop.run_pending();
    EXPECT_EQ(urls, Texts{"mailto:someone"});
    EXPECT_EQ(batches, (std::vector<Texts>{{"file:///a", "C:\\notes.txt"}}));

    post_open_requests({"app://list/inbox", ""});
    EXPECT_EQ(loop.queued(), 1u) << "the URL's drain only: no empty batch, no delivery";
    loop.run_pending();
    EXPECT_EQ(batches.size(), 1u);
    EXPECT_EQ(urls.back(), "app://list/inbox");
}

YAT_CORE_TEST(Documents, BatchesWaitForAHandlerAndArriveInOrder) {
    discard_waiting_requests();
    post_open_requests({"/a"});
    post_open_requests({"/b", "/c"});
    loop.run_pending();  // deliveries without a handler leave the queue alone

    std::vector<Texts> batches;
    set_open_documents_handler(std::make_shared<const std::function<void(const Texts&)>>([&](const Texts& batch) {
        batches.push_back(batch);
        if (batch.front() == "/a") post_open_requests({"/from-handler"});
    }));
    EXPECT_TRUE(batches.empty()) << "setting the handler posts the delivery";
    loop.run_pending();
    EXPECT_EQ(batches, (std::vector<Texts>{{"/a"}, {"/b", "/c"}, {"/from-handler"}}));

    set_open_documents_handler(nullptr);
    post_open_requests({"/d"});
    loop.run_pending();
    EXPECT_EQ(batches.size(), 3u) << "cleared: the batch waits";
    set_open_documents_handler(recording(batches));
    loop.run_pending();
    EXPECT_EQ(batches.back(), Texts{"/d"});
}

YAT_CORE_TEST(Documents, AFullQueueDropsTheOldestBatchWithAWarning) {
    discard_waiting_requests();
    yat::testing::LogCapture capture(LogLevel::warn);
    constexpr std::size_t posted = kOpenDocumentsQueueLimit + 6;
    for (std::size_t n = 0; n < posted; ++n) post_open_requests({"/doc" + std::to_string(n)});
    EXPECT_EQ(capture.count("open-documents queue full; dropped the oldest request"), 6u);
    EXPECT_EQ(capture.count("yat_core::documents"), 6u);

    std::vector<Texts> batches;
    set_open_documents_handler(recording(batches));
    loop.run_pending();
    ASSERT_EQ(batches.size(), kOpenDocumentsQueueLimit);
    EXPECT_EQ(batches.front(), Texts{"/doc6"});
    EXPECT_EQ(batches.back(), Texts{"/doc" + std::to_string(posted - 1)});
}

YAT_CORE_TEST(Documents, ThreadsPostingUrlsAndDocumentsLoseNothing) {
    discard_waiting_requests();
    Texts urls;
    std::vector<Texts> batches;
    add_url_handler(recording_urls(urls));
    set_open_documents_handler(recording(batches));
    loop.run_pending();
    constexpr int threads = 4, per_thread = 15;  // 60 batches: none dropped
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([t] {
            for (int n = 0; n < per_thread; ++n) {
                const std::string tag = std::to_string(t) + "/" + std::to_string(n);
                post_open_requests({"app://" + tag, "/" + tag});
            }
        });
    for (auto& poster : posters) poster.join();
    loop.run_pending();

    ASSERT_EQ(urls.size(), std::size_t{threads * per_thread});
    ASSERT_EQ(batches.size(), std::size_t{threads * per_thread});
    std::vector<int> next_url(threads, 0), next_document(threads, 0);
    for (std::size_t i = 0; i < urls.size(); ++i) {
        const int t = urls[i][6] - '0';
        EXPECT_EQ(urls[i], "app://" + std::to_string(t) + "/" + std::to_string(next_url[t]++));
        ASSERT_EQ(batches[i].size(), 1u);
        const int d = batches[i][0][1] - '0';
        EXPECT_EQ(batches[i][0], "/" + std::to_string(d) + "/" + std::to_string(next_document[d]++));
    }
}

// ---- A second instance ------------------------------------------------------------------

class ForwardedLaunch : public ShellFixture {};

YAT_CORE_TEST(ForwardedLaunch, QueuesTheSendersFilesAndRaisesTheMainWindowWhenTheFrontOneCloses) {
    discard_waiting_requests();
    const Folder dir;
    const NodeId main{1, 1};
    register_main_window(main, self.window_scope());
    const NodeId other = self.native();
    self.host->answers.close_window = [](NodeId) {};  // the close event comes later
    close_window(other);
    ASSERT_EQ(frontmost_window_if_any(), std::nullopt) << "the frontmost window is closing";
    const auto raised = self.host->count(TreeOp::activate_window);

    std::vector<Texts> batches;
    set_open_documents_handler(recording(batches));
    receive_forwarded_launch({"doc.txt", "--yat-open-file", "notes.md", "-x"}, dir.str());
    loop.run_pending();
    EXPECT_EQ(batches, (std::vector<Texts>{{dir / "doc.txt", dir / "notes.md"}}));
    EXPECT_EQ(self.host->count(TreeOp::activate_window), raised + 1);
    EXPECT_EQ(frontmost_window_if_any(), main);

    receive_forwarded_launch({}, "/");
    loop.run_pending();
    EXPECT_EQ(self.host->count(TreeOp::activate_window), raised + 2) << "an empty hand-over still raises";
    EXPECT_EQ(batches.size(), 1u);

    (void)take_window_record(main);
    receive_forwarded_launch({}, "/");
    loop.run_pending();
    EXPECT_EQ(self.host->count(TreeOp::activate_window), raised + 2) << "no open window: nothing to raise";
}

// ---- Once per process -------------------------------------------------------------------

TEST(LaunchDocuments, ReadsThisProcesssCommandLineOnce) {
    const Folder dir;
    const std::string not_utf8 = dir / "caf\xe9.txt";
    std::ofstream(not_utf8) << "x";
    const auto out = yat::testing::run_child(
        yat::testing::test_binary_dir() + "/yat_core_launch_child",
        {dir / "doc.txt", not_utf8, dir / "missing", "-x", "", "--yat-open-url", "app://list/inbox", dir / "folder",
         dir / "doc-link", "--yat-open-files", "", "rel"},
        {"MODE=launch"});
    EXPECT_EQ(out.exit_code, 0) << out.stderr_text;
    EXPECT_EQ(out.stdout_text, "[" + (dir / "doc.txt") + "]\n[app://list/inbox]\n[" + (dir / "doc-link") +
                                   "]\n[]\n[rel]\nsecond: 0\n");
}

TEST(LaunchDocuments, PostsBeforeTheMainPosterWaitForTheFirstDelivery) {
    const auto out =
        yat::testing::run_child(yat::testing::test_binary_dir() + "/yat_core_launch_child", {}, {"MODE=early"});
    EXPECT_EQ(out.exit_code, 0) << out.stderr_text;
    EXPECT_EQ(out.stdout_text,
              "posted before the poster: no\n"
              "document /early.txt\n"
              "url app://early\n"
              "url app://later\n");
}

}  // namespace
}  // namespace yat::core
