// The feed's cache and conditional fetch against the scripted HTTPS server, with a
// cache folder of the test's own and a clock it moves by hand.
#include <gtest/gtest.h>

#include <filesystem>

#include "yat/part_http_testing/scripted_server.hpp"
#include "yat/piece_orbel/feed/feed_state.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/spec/app_paths.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::piece_orbel {
namespace {

using http::testing::ScriptedAnswer;
using http::testing::ScriptedServer;
using http::testing::ScriptedRequest;
using reactive::testing::ManualLoop;
using yat::testing::TempDir;

// One CA for the process: the process-wide client trusts what `SSL_CERT_FILE`
// named when it was built, so the variable is set before any test fetches.
const TempDir& certificate_folder() {
    // A function-local static, so the folder lasts for the whole process and each test's server is
    // given the same one.
    static const TempDir folder("yat-orbel-certs");
    return folder;
}
void trust_scripted_servers() {
    // Static guards take effect on the first call and stay in force until the process ends; later
    // calls do nothing. They are destroyed before the folder, which was finished first, so the
    // variable does not outlive the file it names. NO_PROXY keeps requests to the local server
    // from going through a proxy set in the environment.
    static const yat::testing::EnvGuard ca{"SSL_CERT_FILE", certificate_folder().str() + "/ca.pem"};
    static const yat::testing::EnvGuard no_proxy{"NO_PROXY", "127.0.0.1,localhost,::1"};
}

std::string feed_json(std::string_view apps) { return std::string(R"({"schema":1,"apps":[)") + std::string(apps) + "]}"; }

// Without an icon the member is left out altogether. `extra` follows the last member, so it has to
// start with a comma.
std::string app_json(std::string_view token, std::optional<std::string> icon, std::string_view extra = "") {
    std::string out = std::string(R"({"token":")") + std::string(token) +
                      R"(","name":{"en":"N"},"page":"https://apps.orbel.example/p")";
    if (icon) out += R"(,"icon":")" + *icon + "\"";
    return out + std::string(extra) + "}";
}

// A null image and an empty one both read as "", so a test that cares must also check that the
// icon entry exists.
std::string bytes_of(const ImageBytes& image) { return image ? std::string(image->begin(), image->end()) : ""; }

class FeedFetchTest : public reactive::testing::LoopTest {
public:
    std::unique_ptr<ScriptedServer> server;
    TempDir cache{"yat-orbel-cache"};
    yat::testing::LogCapture log{LogLevel::debug};
    double now = 1000.0;
    bool disk = true;

    // Naming the folder does not create it, which lets a test check that nothing was written at
    // all.
    std::filesystem::path folder() const { return cache.path() / "orbel"; }
    std::string icon_url(std::string_view name) const { return server->url("/icons/" + std::string(name)); }

protected:
    void thread_set_up(ManualLoop& loop) override {
        LoopTest::thread_set_up(loop);
        // The order matters: the endpoint below is built from the server's address, so the server
        // has to exist first, and the certificate variables have to be set before anything is
        // fetched.
        server = std::make_unique<ScriptedServer>(certificate_folder().str());
        trust_scripted_servers();
        FeedSurroundings s;
        s.endpoint = server->url("/api/v1/apps.json");
        // Both lambdas read the fixture's members when they are called, so a test can take the
        // disk away or move the clock after set-up.
        s.cache_folder = [this]() -> std::optional<std::filesystem::path> {
            return disk ? std::optional(folder()) : std::nullopt;
        };
        s.seconds_now = [this] { return now; };
        set_feed_surroundings(std::move(s));
    }
};

// Starts a fetch (when the rules allow) and waits for it to end.
void fetch(ManualLoop& loop) {
    refresh_feed();
    loop.run_until([] { return !feed_fetch_running(); });
}

YAT_LOOP_TEST(FeedFetchTest, FetchesConditionallyAndSpacesFetches) {
    // The cache folder is still empty here, so the first state is one without apps.
    const auto builtin = current_feed();
    EXPECT_TRUE(builtin->feed.apps.empty());
    const std::string body = feed_json(app_json("a", std::nullopt));
    // This answer is held back until release(), which keeps the first fetch open while the second
    // refresh and the old state are checked.
    self.server->script({{200, {{"ETag", "\"e1\""}, {"Last-Modified", "Mon, 01 Dec 2025 00:00:00 GMT"}}, body, false,
                          true}});
    refresh_feed();
    refresh_feed();  // one at a time
    EXPECT_TRUE(feed_fetch_running());
    EXPECT_EQ(current_feed(), builtin);  // the old state until the commit
    self.server->release();
    loop.run_until([] { return !feed_fetch_running(); });

    // requests() hands over what arrived since the last call, so each check below starts from an
    // empty list.
    std::vector<ScriptedRequest> requests = self.server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line, "GET /api/v1/apps.json HTTP/1.1");
    // Four headers are asked for and two come back: without stored validators the request is
    // unconditional.
    EXPECT_EQ(requests[0].ordered({"User-Agent", "Accept", "If-None-Match", "If-Modified-Since"}),
              (std::vector<std::string>{"User-Agent: yat-piece-orbel/0.1.2", "Accept: application/json"}));
    EXPECT_EQ(current_feed()->feed.apps.size(), 1u);
    EXPECT_EQ(self.cache.read("orbel/apps.json"), body);
    EXPECT_EQ(self.cache.read("orbel/apps.validators"), "\"e1\"\nMon, 01 Dec 2025 00:00:00 GMT\n");

    // Within 900 s of a success nothing is sent.
    self.now += 899.5;
    fetch(loop);
    EXPECT_TRUE(self.server->requests().empty());

    // Then a conditional request; 304 keeps the state and writes nothing.
    self.now += 0.5;
    // A rewrite of the document would replace this marker, so finding it afterwards proves the 304
    // left the file alone.
    self.cache.write("orbel/apps.json", "marker");
    const auto before = current_feed();
    self.server->script({{304, {{"ETag", "\"e2\""}}, ""}});
    fetch(loop);
    requests = self.server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].ordered({"If-None-Match", "If-Modified-Since"}),
              (std::vector<std::string>{"If-None-Match: \"e1\"", "If-Modified-Since: Mon, 01 Dec 2025 00:00:00 GMT"}));
    EXPECT_EQ(current_feed(), before);
    EXPECT_EQ(self.cache.read("orbel/apps.json"), "marker");

    // An equal 200 rewrites both files, stamps the time, keeps the state.
    self.now += 900;
    self.server->script({{200, {{"ETag", "W/\"x\""}}, body}});
    fetch(loop);
    EXPECT_EQ(current_feed(), before);
    // Memory and disk differ on purpose here: the kept state still has the first tag, while the
    // file already has the new one. The empty second line stands for an absent Last-Modified.
    EXPECT_EQ(current_feed()->validators.entity_tag, "\"e1\"");
    EXPECT_EQ(self.cache.read("orbel/apps.json"), body);
    EXPECT_EQ(self.cache.read("orbel/apps.validators"), "W/\"x\"\n\n");
    // Ten seconds after the equal 200 nothing is sent, so the one request counted below is that
    // 200's own. This shows that an unchanged document also restarts the 900 seconds.
    self.now += 10;
    fetch(loop);
    EXPECT_TRUE(self.server->requests().size() == 1u);
}

YAT_LOOP_TEST(FeedFetchTest, FailuresChangeNothingAndAreRetried) {
    const auto builtin = current_feed();
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        const char* line;
    };
    // A 304 is a failure here because no validators were sent, so there is no earlier document it
    // could confirm. The large body has 614400 bytes against the limit of 524288. The clock stands
    // still through all the cases: had a failure counted as a success, the next case would send
    // nothing.
    const std::vector<Case> cases = {
        {"server error", {500, {}, "no"}, "yat_piece_orbel::feed: Orbel: the feed answered 500"},
        {"304 without validators", {304, {}, ""}, "Orbel: the feed answered 304"},
        {"too large", {200, {}, std::string(600 * 1024, ' ')},
         "Orbel: the feed did not load: BodyTooLarge { limit: 524288 }"},
        {"not a feed", {200, {}, R"({"schema":1})"}, "WARN  yat_piece_orbel::feed: Orbel: the feed does not parse: no apps array"},
    };
    for (const Case& c : cases) {
        self.log.clear();
        self.server->script({c.answer});
        fetch(loop);  // no spacing after a failure: each case fetches at once
        EXPECT_EQ(self.server->requests().size(), 1u) << c.name;
        EXPECT_EQ(self.log.count(c.line), 1u) << c.name << "\n" << ::testing::PrintToString(self.log.lines());
        EXPECT_EQ(current_feed(), builtin) << c.name;
        EXPECT_FALSE(std::filesystem::exists(self.folder() / "apps.json")) << c.name;
    }
    // A document that cannot be cached is still shown; the validators stay unwritten.
    std::filesystem::create_directories(self.folder() / "apps.json");
    self.server->script({{200, {{"ETag", "\"v\""}}, feed_json(app_json("a", std::nullopt))}});
    fetch(loop);
    EXPECT_EQ(self.log.count("Orbel: could not cache the feed: "), 1u);
    EXPECT_FALSE(std::filesystem::exists(self.folder() / "apps.validators"));
    EXPECT_EQ(current_feed()->feed.apps.size(), 1u);
}

YAT_LOOP_TEST(FeedFetchTest, IconsAreDownloadedOnceKeptOnFailureAndPruned) {
    // The length is given because the text holds a zero byte, where a plain literal would end: 8
    // bytes of signature, the zero and 7 letters make 16.
    const std::string png("\x89PNG\r\n\x1a\n\0png-one", 16);
    const std::string running_icon = self.icon_url("self.png");
    // The id equals the running app's own, so this entry gets neither a download nor an icon in
    // the state, though its file on disk is kept.
    const std::string running_app =
        app_json("me", running_icon, R"(,"ios":{"store":"https://s.example/","id":")" + spec::app_dir_name() + "\"}");
    // The running app's file survives pruning; a stray file does not.
    self.cache.write("orbel/icons/stray", "x");
    const auto own_file = icon_file_path(self.folder(), running_icon);
    // The cache helper takes paths relative to its own root, so the full path has to be turned
    // back into one.
    self.cache.write(std::filesystem::relative(own_file, self.cache.path()).string(), "mine");

    // Answers are used in order: the feed, then one for each icon in the feed's order. The 404
    // costs b its picture and nothing else.
    self.server->script({{200, {}, feed_json(app_json("a", self.icon_url("a1")) + "," + app_json("b", self.icon_url("b1")) +
                                             "," + running_app)},
                         {200, {}, png},
                         {404, {}, "gone"}});
    fetch(loop);
    std::vector<ScriptedRequest> requests = self.server->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].line, "GET /icons/a1 HTTP/1.1");
    EXPECT_EQ(requests[1].ordered({"User-Agent", "Accept"}),
              (std::vector<std::string>{"User-Agent: yat-piece-orbel/0.1.2"}));
    EXPECT_EQ(requests[2].line, "GET /icons/b1 HTTP/1.1");
    auto state = current_feed();
    ASSERT_EQ(state->icons.size(), 1u);
    EXPECT_EQ(bytes_of(state->icons.at("a").image), png);
    EXPECT_EQ(self.cache.read(std::filesystem::relative(icon_file_path(self.folder(), self.icon_url("a1")),
                                                        self.cache.path()).string()),
              png);
    EXPECT_FALSE(std::filesystem::exists(self.folder() / "icons" / "stray"));
    EXPECT_TRUE(std::filesystem::exists(own_file));

    // a moves to an address whose download fails: it keeps its picture, and its old
    // file goes. b loses its icon address. c has its new picture on disk already.
    const std::string c_url = self.icon_url("c1");
    // The file name follows from the address, so a file put here beforehand counts as downloaded
    // and c sends no request.
    self.cache.write(std::filesystem::relative(icon_file_path(self.folder(), c_url), self.cache.path()).string(), "c");
    self.now += 900;
    // The picture for a2 is 262145 bytes, one more than 256 KiB, and is refused.
    self.server->script({{200, {}, feed_json(app_json("a", self.icon_url("a2")) + "," + app_json("b", std::nullopt) +
                                             "," + app_json("c", c_url))},
                         {200, {}, std::string(262145, 'x')}});
    fetch(loop);
    requests = self.server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].line, "GET /icons/a2 HTTP/1.1");
    state = current_feed();
    ASSERT_EQ(state->icons.size(), 2u);
    // The entry keeps the address its picture came from, so the old picture is not taken for the
    // one at a2.
    EXPECT_EQ(state->icons.at("a").url, self.icon_url("a1"));
    EXPECT_EQ(bytes_of(state->icons.at("a").image), png);
    EXPECT_EQ(bytes_of(state->icons.at("c").image), "c");
    EXPECT_FALSE(std::filesystem::exists(icon_file_path(self.folder(), self.icon_url("a1"))));
    EXPECT_FALSE(std::filesystem::exists(own_file));  // no longer in the feed
}

YAT_LOOP_TEST(FeedFetchTest, TheFirstStateIsReadFromTheCache) {
    const std::string url = "https://example.org/icon.png";
    // The files have to be in place before the first current_feed(), the call that reads them.
    self.cache.write("orbel/apps.json", feed_json(app_json("a", url) + "," + app_json("b", self.icon_url("b"))));
    // The carriage return is not part of the tag, and the empty line means no Last-Modified.
    self.cache.write("orbel/apps.validators", "\"e\"\r\n\n");
    self.cache.write("orbel/icons/dd0cbd01360d23cd", "pic");
    const auto state = current_feed();
    EXPECT_EQ(state->feed.apps.size(), 2u);
    EXPECT_EQ(state->validators, (http::Validators{"\"e\"", std::nullopt}));
    ASSERT_EQ(state->icons.size(), 1u);  // b's file is missing: no icon, no error
    EXPECT_EQ(state->icons.at("a").url, url);
    EXPECT_EQ(bytes_of(state->icons.at("a").image), "pic");
}

YAT_LOOP_TEST(FeedFetchTest, ScriptedRunsTouchNeitherNetworkNorDisk) {
    self.cache.write("orbel/apps.json", feed_json(app_json("a", std::nullopt)));
    {
        yat::testing::EnvGuard script("YAT_SCRIPT", "1");
        // The cached app is ignored while the variable is set, yet it appears at the end of the
        // test, so the empty state is not held on to.
        EXPECT_TRUE(current_feed()->feed.apps.empty());
        fetch(loop);
        EXPECT_FALSE(feed_fetch_running());
    }
    EXPECT_TRUE(self.server->requests().empty());
    EXPECT_FALSE(std::filesystem::exists(self.folder() / "apps.validators"));
    // The empty text counts as unset: the cache is read.
    yat::testing::EnvGuard script("YAT_SCRIPT", "");
    EXPECT_EQ(current_feed()->feed.apps.size(), 1u);
}

YAT_LOOP_TEST(FeedFetchTest, WithoutACacheFolderFetchesStillRun) {
    self.disk = false;
    self.server->script({{200, {{"ETag", "\"e\""}}, feed_json(app_json("a", self.icon_url("a1")))}, {200, {}, "img"}});
    fetch(loop);
    // The icon is fetched as well, and its bytes live in memory only.
    EXPECT_EQ(self.server->requests().size(), 2u);
    EXPECT_EQ(bytes_of(current_feed()->icons.at("a").image), "img");
    EXPECT_FALSE(std::filesystem::exists(self.folder()));
}

TEST(FeedCacheFiles, NamesAndValidators) {
    // The name is fixed because files already in a cache are found by it: another naming scheme
    // would orphan them.
    EXPECT_EQ(icon_file_path("/c", "https://example.org/icon.png"), std::filesystem::path("/c/icons/dd0cbd01360d23cd"));
    http::Validators etag_only{"W/\"x\"", std::nullopt};
    EXPECT_EQ(validators_file_text(etag_only), "W/\"x\"\n\n");
    EXPECT_EQ(read_validators_file_text("W/\"x\"\n\n"), etag_only);
    // Line breaks inside a value are removed when writing, since one left in would push the second
    // value off its line.
    EXPECT_EQ(validators_file_text({"a\r\nb", "c"}), "ab\nc\n");
    // Reading is more lenient than writing: it accepts CRLF, ignores lines after the second and,
    // as the next check shows, does not need a final newline.
    EXPECT_EQ(read_validators_file_text("e\r\nlm\r\nextra\n"), (http::Validators{"e", "lm"}));
    EXPECT_EQ(read_validators_file_text("\nlm"), (http::Validators{std::nullopt, "lm"}));
    EXPECT_EQ(read_validators_file_text(""), http::Validators{});
}

}  // namespace
}  // namespace yat::piece_orbel
