// Verified uploads and downloads against the scripted server's DAV mode: the
// staging sequence on the wire, and the faults a read-back must catch.
#include <fstream>
#include <regex>

#include "store_test_support.hpp"
#include "yat/web/codecs.hpp"

namespace {

using namespace yat::sync_webdav::testing;
using yat::sync::RemotePath;
using yat::sync::UploadOutcome;
using yat::webdav::testing::StringSink;

using Lines = std::vector<std::string>;

// Adds local files to the scripted server and its store, because uploads read their content from a
// path.
class TransferTest : public ScriptedStoreTest {
public:
    yat::testing::TempDir local{"yat-transfers"};

    // Writes the content and returns the path. Using a name again truncates the earlier file, and
    // the stream is closed before the path is handed out.
    std::string file(const std::string& name, const std::string& content) {
        const std::string path = local.str() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
};

// Copies the digest into a fixed array so that it can be compared with the hash in an
// UploadOutcome; SHA-256 fills exactly its 32 bytes.
std::array<std::uint8_t, 32> sha256_of(const std::string& text) {
    const auto bytes = yat::web::digest(yat::web::DigestKind::Sha256, text);
    std::array<std::uint8_t, 32> out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// Records every report; `at_end` runs when the file's length is reported.
class RecordingObserver final : public yat::sync::TransferObserver {
public:
    // at_end runs inside the report, while the upload is still under way, which lets a test change
    // the file between sending and comparing.
    void progress(std::uint64_t bytes) override {
        seen.push_back(bytes);
        if (bytes == length && at_end) at_end();
    }
    std::vector<std::uint64_t> seen;
    // Has to be set together with at_end: left at 0, the opening report of 0 bytes would already
    // match.
    std::uint64_t length = 0;
    std::function<void()> at_end;
};

// The staged name is a lower-case version 4 UUID, hence the fixed 4 and the [89ab] at the start of
// the third and fourth groups.
const std::regex temporary_name("/dav/yat-transfers-v1/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

YAT_LOOP_TEST(TransferTest, AnUploadIsStagedReadBackAndMovedWithoutOverwriting) {
    auto store = self.store();
    self.server->dav();
    const std::string content(100000, 'x');
    const std::string path = self.file("big", content);
    ASSERT_TRUE(run_to_end(loop, store.ensure_collection(RemotePath{"docs"})));
    // Taking the requests empties the record, so the MKCOL of docs is not counted among the
    // upload's own.
    self.server->requests();

    RecordingObserver observer;
    observer.length = content.size();
    const auto stored = run_to_end(loop, store.upload_file_observed(RemotePath{"docs"}, "a b", path, content.size(), observer));
    ASSERT_EQ(outcome_of(stored), "ok");
    EXPECT_EQ(stored->kind, UploadOutcome::Kind::Stored);
    EXPECT_EQ(stored->sha256, sha256_of(content));
    // Progress: 0 first, never decreasing, the length last.
    ASSERT_GE(observer.seen.size(), 2u);
    EXPECT_EQ(observer.seen.front(), 0u);
    EXPECT_EQ(observer.seen.back(), content.size());
    EXPECT_TRUE(std::is_sorted(observer.seen.begin(), observer.seen.end()));

    const auto seen = self.server->requests();
    // One request for each stage: make the staging collection, PUT the copy, GET it back, MOVE it
    // into place.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].line, "MKCOL /dav/yat-transfers-v1/ HTTP/1.1");
    // Cuts the path out of the request line. In "PUT /dav/x HTTP/1.1" the last space is at 10, so
    // six characters from position 4 give "/dav/x".
    const std::string temporary = seen[1].line.substr(4, seen[1].line.rfind(' ') - 4);
    EXPECT_TRUE(std::regex_match(temporary, temporary_name)) << temporary;
    EXPECT_EQ(seen[1].line.substr(0, 4), "PUT ");
    // With "*" the server refuses the PUT if anything already has the staged name.
    EXPECT_EQ(seen[1].header("If-None-Match"), "*");
    EXPECT_EQ(seen[1].body, content);
    // The read-back comes before the MOVE, so the final name never shows a copy that has not been
    // compared.
    EXPECT_EQ(seen[2].line, "GET " + temporary + " HTTP/1.1");
    EXPECT_EQ(seen[3].line, "MOVE " + temporary + " HTTP/1.1");
    EXPECT_EQ(seen[3].header("Destination"), self.server->url("/dav/docs/a%20b"));
    // "F" makes the server refuse the MOVE when the destination exists, which protects a document
    // already there.
    EXPECT_EQ(seen[3].header("Overwrite"), "F");
    // The whole map is compared, so a staged copy left behind would show up as well.
    EXPECT_EQ(self.server->files(), (std::map<std::string, std::string>{{"docs/a%20b", content}}));

    // Again onto the same name: the destination stays, the staged copy goes.
    const std::string other = self.file("other", "other");
    const auto exists = run_to_end(loop, store.upload_file(RemotePath{"docs"}, "a b", other, 100));
    ASSERT_EQ(outcome_of(exists), "ok");
    // True says the name was taken. That is a normal result for the caller, not an error.
    EXPECT_TRUE(*exists);
    EXPECT_EQ(self.lines().back().substr(0, 7), "DELETE ");
    EXPECT_EQ(self.server->files(), (std::map<std::string, std::string>{{"docs/a%20b", content}}));
    EXPECT_FALSE(run_to_end(loop, store.upload_file(RemotePath{"docs"}, "new", other, 100)).value());
    EXPECT_EQ(self.server->files().at("docs/new"), "other");
}

YAT_LOOP_TEST(TransferTest, TheLimitIsInclusiveAndCheckedBeforeAnyRequest) {
    auto store = self.store();
    self.server->dav();
    const std::string path = self.file("f", "12345");
    // The file has five bytes: a limit of 4 refuses it with nothing sent, and a limit of 5 lets it
    // through.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.upload_file(RemotePath{}, "f", path, 4))), "TooLarge");
    EXPECT_TRUE(self.lines().empty());
    EXPECT_EQ(run_to_end(loop, store.upload_file(RemotePath{}, "f", path, 5)).value(), false);
    EXPECT_EQ(self.server->files().at("f"), "12345");
    // A missing local file is a local failure, before any request.
    EXPECT_EQ(outcome_of(run_to_end(loop, store.upload_file(RemotePath{}, "g", self.local.str() + "/none", 5))),
              "LocalFailure");
}

YAT_LOOP_TEST(TransferTest, ABadCopyOnTheServerFailsAndIsDeleted) {
    auto store = self.store();
    const struct Case {
        const char* faults;
        std::string content;
    } cases[] = {
        {R"({"store": "alter"})", "the content"},
        {R"({"store": "truncate"})", "the content"},
        // Cut in half, the copy ends exactly where the comparison's first buffer
        // ends: only the check that the file ends there too tells it apart.
        {R"({"store": "truncate"})", std::string(16384, 'b')},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.faults) + ", " + std::to_string(c.content.size()) + " bytes";
        const std::string path = self.file("f", c.content);
        self.server->dav(c.faults);
        // The limit of 1048576 bytes is far above each content, so the failure can only come from
        // the comparison.
        EXPECT_EQ(outcome_of(run_to_end(loop, store.upload_file(RemotePath{}, "f", path, 1 << 20))), "BadResponse")
            << what;
        const auto lines = self.lines();
        // The last request removes the staged copy. With no MOVE before it, the destination was
        // never touched.
        EXPECT_EQ(lines.back().substr(0, 7), "DELETE ") << what;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("MOVE"); }), 0)
            << what;
        EXPECT_TRUE(self.server->files().empty()) << what;
    }
}

// The server stores the PUT but cuts the connection before answering, so the client cannot know
// the result. Reading the staged copy back settles it: the content matches, and the upload goes on
// to the MOVE.
YAT_LOOP_TEST(TransferTest, AnAnswerLostAfterStoringStillEndsStored) {
    auto store = self.store();
    self.server->dav(R"({"cut_after_put": true})");
    const std::string path = self.file("f", "kept");
    RecordingObserver observer;
    const auto stored = run_to_end(loop, store.upload_file_observed(RemotePath{}, "f", path, 100, observer));
    ASSERT_EQ(outcome_of(stored), "ok");
    EXPECT_EQ(stored->kind, UploadOutcome::Kind::Stored);
    EXPECT_EQ(stored->sha256, sha256_of("kept"));
    EXPECT_EQ(self.server->files(), (std::map<std::string, std::string>{{"f", "kept"}}));
}

YAT_LOOP_TEST(TransferTest, AFileThatGrewAfterTheUploadIsAMismatch) {
    auto store = self.store();
    self.server->dav();
    const std::string path = self.file("f", "first");
    RecordingObserver observer;
    observer.length = 5;
    // Runs once the 5 bytes of "first" are reported and appends 9 more. The server's copy is then
    // intact but shorter than the local file, and the comparison against that file fails.
    observer.at_end = [&] { std::ofstream(path, std::ios::app) << " and more"; };
    EXPECT_EQ(outcome_of(run_to_end(loop, store.upload_file_observed(RemotePath{}, "f", path, 100, observer))),
              "BadResponse");
    EXPECT_TRUE(self.server->files().empty());
}

// A 412 means something else already has the staged name. There is no read-back and no DELETE,
// since that resource may not be this upload's.
YAT_LOOP_TEST(TransferTest, A412OnTheStagedUploadStopsAtOnce) {
    auto store = self.store();
    self.server->dav(R"({"temp_put_status": 412})");
    const std::string path = self.file("f", "x");
    EXPECT_EQ(outcome_of(run_to_end(loop, store.upload_file(RemotePath{}, "f", path, 100))), "BadResponse");
    const auto lines = self.lines();
    // The MKCOL of the staging collection and the refused PUT.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines.back().starts_with("PUT ")) << lines.back();
}

YAT_LOOP_TEST(TransferTest, DownloadsWriteTheDocumentOrNothing) {
    auto store = self.store();
    self.server->dav();
    StringSink sink;
    // A missing document is a false result, and the sink gets nothing.
    EXPECT_FALSE(run_to_end(loop, store.download_to(RemotePath{}, "none", sink, 100)).value());
    EXPECT_EQ(sink.data, "");
    ASSERT_TRUE(run_to_end(loop, store.put(RemotePath{}, "d", "body")));
    // The limit equals the four bytes of "body", so the download is allowed.
    EXPECT_TRUE(run_to_end(loop, store.download_to(RemotePath{}, "d", sink, 4)).value());
    EXPECT_EQ(sink.data, "body");
    StringSink small;
    EXPECT_EQ(outcome_of(run_to_end(loop, store.download_to(RemotePath{}, "d", small, 3))), "TooLarge");
    // Three bytes would have fitted, yet none are written: an oversized document leaves no partial
    // content.
    EXPECT_EQ(small.data, "");
    StringSink full;
    // Makes the sink report that it is full, which must surface as the same kind of error as a
    // full disk.
    full.full = true;
    EXPECT_EQ(outcome_of(run_to_end(loop, store.download_to(RemotePath{}, "d", full, 100))), "InsufficientStorage");
}

}  // namespace
