/*
 * Runs sync_document against the in-memory remote with a small word-set codec and checks the
 * returned text and tag, the request log and the stored body. A fixture joins one scheduler, one
 * remote and one local document; each case arranges server contents or faults first, then drives a
 * single sync to its end. One test instead leaves a write unanswered and drops the task, and the
 * last checks how local I/O errors map to remote error kinds.
 */
#include "yat/sync/sync_document.hpp"

#include <gtest/gtest.h>

#include <set>

#include "yat/sync/testing/memory_remote.hpp"

namespace yat::sync {
// In a named namespace: the frame of `sync_document<WordsCodec>` holds a codec, and
// that frame's type is seen outside this file.
namespace sync_document_test {

// A document that is a set of words, written "id:w1,w2"; merging is the union.
struct WordsCodec {
    using Document = std::set<std::string>;
    // "x:a,b" gives {a, b} and "x:" gives an empty set, but a bare "x" is rejected for want of the
    // colon. The truncation cases below depend on that difference.
    std::optional<Document> decode(std::string_view id, std::string_view text) const {
        if (!text.starts_with(std::string(id) + ":")) return std::nullopt;
        Document words;
        std::string_view rest = text.substr(id.size() + 1);
        while (!rest.empty()) {
            auto comma = rest.find(',');
            words.emplace(rest.substr(0, comma));
            // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would drop nothing and
            // the last word would be read forever.
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        return words;
    }
    std::optional<Document> merge(const Document& a, const Document& b) const {
        // Only the second argument is checked, which gives a test a way to make the merge fail
        // through the server's copy.
        if (b.contains("conflict")) return std::nullopt;
        Document out = a;
        out.insert(b.begin(), b.end());
        return out;
    }
    std::optional<std::string> encode(const Document& d) const {
        // The prefix is fixed, so this codec round-trips only for the id "x". A length above 2
        // means a word already follows "x:", hence the comma. The set iterates in sorted order, so
        // equal documents encode to equal bytes, as the case that expects no write requires.
        std::string out = "x:";
        for (const auto& w : d) out += (out.size() > 2 ? "," : "") + w;
        return out;
    }
};

}  // namespace sync_document_test

namespace {

using sync_document_test::WordsCodec;
using testing::ManualExecutor;
using testing::MemoryRemote;
using testing::Scheduler;

const RemotePath bucket{"c", "x"};

struct OneDocument {
    // Declared before the remote, which is constructed with it; members are initialised in
    // declaration order.
    Scheduler scheduler{7};
    MemoryRemote remote{scheduler, "https://dav.test/"};
    std::optional<WordsCodec::Document> local;

    RemoteResult<std::optional<SyncedText>> sync() {
        // Without the collection, a conditional put would answer Conflict.
        remote.add_collection(bucket);
        ManualExecutor executor(scheduler);
        auto out = executor.spawn(sync_document<WordsCodec>(remote, bucket, "x.json", "x", local));
        EXPECT_TRUE(executor.run());
        // The result is present only once the task has finished, which the expectation above
        // checks.
        return std::move(**out);
    }
};

TEST(SyncDocument, CreatesMergesAndSkips) {
    {
        OneDocument run;
        run.local = WordsCodec::Document{"a"};
        auto synced = run.sync();
        ASSERT_TRUE(synced && *synced);
        EXPECT_EQ((*synced)->text, "x:a");
        // The second GET reads the document back after the write; the log pins this order.
        EXPECT_EQ(run.remote.requests(),
                  (std::vector<std::string>{"GET c/x/x.json", "PUT c/x/x.json if-none-match", "GET c/x/x.json"}));
        EXPECT_EQ((*synced)->tag, "\"1\"");
    }
    {
        OneDocument run;  // the server's copy is merged in and written under the fetched tag
        run.remote.store(bucket, "x.json", "x:b");
        run.local = WordsCodec::Document{"a"};
        auto synced = run.sync();
        ASSERT_TRUE(synced && *synced);
        EXPECT_EQ((*synced)->text, "x:a,b");
        EXPECT_EQ(run.remote.count_requests("PUT c/x/x.json if \"1\""), 1u);
        EXPECT_EQ(run.local, (WordsCodec::Document{"a", "b"}));
    }
    {
        OneDocument run;  // equal bytes: nothing written
        run.remote.store(bucket, "x.json", "x:a");
        run.local = WordsCodec::Document{"a"};
        auto synced = run.sync();
        ASSERT_TRUE(synced && *synced);
        EXPECT_EQ(run.remote.count_requests("PUT"), 0u);
    }
    {
        OneDocument run;  // listed, then gone, and not held here: nothing to reconcile
        auto synced = run.sync();
        ASSERT_TRUE(synced);
        EXPECT_FALSE(*synced);
        EXPECT_EQ(run.remote.requests(), (std::vector<std::string>{"GET c/x/x.json"}));
    }
}

// Each case starts from the local words a and b. An empty failure means the sync must succeed, and
// the write count includes refused puts because the remote logs them before refusing.
TEST(SyncDocument, FailuresTable) {
    struct Case {
        const char* name;
        std::function<void(OneDocument&)> set_up;
        std::optional<RemoteErrorKind> failure;
        // Eight is the limit on attempts: seven refusals leave one put that lands, while eight end
        // in Unavailable. When the server truncates what it stores, "x:a,b" shrinks from 5 bytes
        // to "x:", which still decodes, so that case ends in Unavailable and not Invalid.
        std::size_t writes;
    } cases[] = {
        {"eight refused writes", [](OneDocument& r) { r.remote.faults.refuse_writes = 8; }, RemoteErrorKind::Unavailable, 8},
        {"seven refused writes", [](OneDocument& r) { r.remote.faults.refuse_writes = 7; }, std::nullopt, 8},
        {"server re-encodes", [](OneDocument& r) { r.remote.faults.re_encode = [](std::string s) { return s + " "; }; },
         RemoteErrorKind::Unavailable, 8},
        {"server truncates what it stores", [](OneDocument& r) { r.remote.faults.truncate_stored = true; },
         RemoteErrorKind::Unavailable, 8},
        {"answer lost after the write", [](OneDocument& r) { r.remote.faults.lose_write_answers = 1; }, std::nullopt, 1},
        {"undecodable server copy", [](OneDocument& r) { r.remote.store(bucket, "x.json", "y:a"); }, RemoteErrorKind::Invalid, 0},
        {"truncated copy served", [](OneDocument& r) {
             r.remote.store(bucket, "x.json", "x:b");  // served as "x"
             r.remote.faults.truncate_served = true;
         }, RemoteErrorKind::Invalid, 0},
        {"conflicting copy", [](OneDocument& r) { r.remote.store(bucket, "x.json", "x:conflict"); }, RemoteErrorKind::Invalid, 0},
        {"weak tag", [](OneDocument& r) {
             // The bytes are valid for the codec; the fetch itself fails because get_tagged
             // refuses a weak tag, so no put follows.
             r.remote.store(bucket, "x.json", "x:a");
             r.remote.faults.tags = testing::RemoteFaults::Tags::Weak;
         }, RemoteErrorKind::BadResponse, 0},
    };
    for (auto& c : cases) {
        OneDocument run;
        run.local = WordsCodec::Document{"a", "b"};
        c.set_up(run);
        auto synced = run.sync();
        if (c.failure) {
            // Has to stop the test here, since the next line reads error(), which needs a failed
            // result.
            ASSERT_FALSE(synced) << c.name;
            EXPECT_EQ(synced.error().kind, *c.failure) << c.name;
        } else {
            EXPECT_TRUE(synced && *synced) << c.name;
        }
        EXPECT_EQ(run.remote.count_requests("PUT"), c.writes) << c.name;
    }
}

TEST(SyncDocument, AForeignWriteBetweenFetchAndWriteIsMergedOnRetry) {
    OneDocument run;
    run.remote.store(bucket, "x.json", "x:b");
    run.local = WordsCodec::Document{"a"};
    int fetches = 0;
    run.remote.faults.after_fetch = [&](const RemotePath& path, const std::string& name) {
        // Runs after the first fetch has copied "x:b" and its tag, so the put under that tag fails
        // and the retry sees "x:b,f". Without the count, each fetch would be followed by another
        // store with a new tag, and every put after a fetch would miss.
        if (++fetches == 1) run.remote.store(path, name, "x:b,f");
    };
    auto synced = run.sync();
    ASSERT_TRUE(synced && *synced);
    EXPECT_EQ((*synced)->text, "x:a,b,f");
    EXPECT_EQ(*run.remote.body(bucket, "x.json"), "x:a,b,f");
}

TEST(SyncDocument, DroppingTheTaskCancelsAWriteWhoseAnswerNeverComes) {
    Scheduler scheduler(3);
    MemoryRemote remote(scheduler, "https://dav.test/");
    remote.add_collection(bucket);
    remote.faults.lose_write_answers = 1;
    // Takes effect only together with a lost write answer: the put is applied and then suspends
    // for good, where it would otherwise return Unavailable.
    remote.faults.never_answer = true;
    std::optional<WordsCodec::Document> local = WordsCodec::Document{"a"};
    ManualExecutor executor(scheduler);
    auto out = executor.spawn(sync_document<WordsCodec>(remote, bucket, "x.json", "x", local));
    // False because the task is unfinished and no gate is left to open.
    EXPECT_FALSE(executor.run());
    EXPECT_FALSE(out->has_value());
    executor.drop_all();
    EXPECT_EQ(scheduler.waiting(), 0u);
    EXPECT_EQ(*remote.body(bucket, "x.json"), "x:a");  // applied all the same
}

TEST(RemoteErrors, LocalIoErrorsByCategory) {
    EXPECT_EQ(RemoteError::from_io(std::make_error_code(std::errc::no_space_on_device)).kind,
              RemoteErrorKind::InsufficientStorage);
    auto denied = RemoteError::from_io(std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(denied.kind, RemoteErrorKind::LocalFailure);
    // The source is dereferenced on the next line, so a missing one must end the test here.
    ASSERT_TRUE(denied.source);
    EXPECT_FALSE(denied.source->display().empty());
    EXPECT_FALSE(denied.retry_after);
}

}  // namespace
}  // namespace yat::sync
