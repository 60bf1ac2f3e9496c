/*
 * Lets a test wait for a planner's network work, and scripts two planners that sync through one
 * server. The services wrapper passes calls on and counts the asynchronous ones in a counter
 * shared with their coroutine frames; settle alternates between the loop and that counter until
 * nothing is out, and counted_turns makes it the way a turn settles. The other helpers work the
 * servers page, read texts off the window and decode the server's files into documents, which the
 * two-planner script compares at the end with the planners' own.
 */
#include "sync_script.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tavrin/sync/sync_loop.hpp"
#include "yat/base/panic.hpp"
#include "yat/sync/testing/forwarding_remote.hpp"

namespace tavrin::e2e {

// Named, not file-local: they live in coroutine frames.
namespace counted_detail {

// One counted call: in the count from its first poll until its frame goes.
class InFlight {
public:
    explicit InFlight(std::shared_ptr<std::size_t> count) : count_(std::move(count)) { ++*count_; }
    // A copy would count down a second time without having counted up, and the unsigned count
    // would wrap below zero.
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    ~InFlight() { --*count_; }

private:
    // Shared, so a frame destroyed after the services still has a count to lower.
    std::shared_ptr<std::size_t> count_;
};

template <class T>
yat::core::Task<T> counted(yat::core::Task<T> inner, std::shared_ptr<std::size_t> count) {
    // A local of the frame, so the count drops whether the call finishes or its task is destroyed
    // halfway. A wrapper that delays awaiting this task, as the restore test's gate does, keeps
    // the call out of the count meanwhile.
    const InFlight call(std::move(count));
    co_return co_await std::move(inner);
}

}  // namespace counted_detail

// Pending work runs before the count is read, because a call that was spawned but not yet polled
// is not in it. When the count falls to zero the loop goes round again: the finished call may have
// queued work that starts another, as a password read can lead to a request.
void CountedServices::settle(ManualLoop& loop) {
    for (;;) {
        loop.run_pending();
        if (*out_ == 0) return;
        loop.run_until([&] { return *out_ == 0; });
    }
}

std::expected<ServerRemote, SyncFailure> CountedServices::build_remote(std::string_view url, std::string_view user,
                                                                       const SecretText& password) {
    auto remote = inner_->build_remote(url, user, password);
    if (!remote) return remote;
    // Both wrappers capture the count and not `this`, so the remote does not depend on this object
    // staying alive.
    remote->store = yat::sync::testing::forwarding_remote(
        std::move(remote->store), [count = out_](auto op) { return counted_detail::counted(std::move(op), count); });
    remote->verify = [verify = std::move(remote->verify), count = out_] {
        return counted_detail::counted(verify(), count);
    };
    return remote;
}

yat::core::Task<SecretResult<SecretText>> CountedServices::read_secret(std::string name, std::string reason) {
    return counted_detail::counted(inner_->read_secret(std::move(name), std::move(reason)), out_);
}

// Writing and removing a secret give their result at once, not as a task, so there is nothing to
// count.
SecretResult<> CountedServices::write_secret(std::string_view name, const SecretText& secret) {
    return inner_->write_secret(name, secret);
}

SecretResult<> CountedServices::remove_secret(std::string_view name) { return inner_->remove_secret(name); }

TurnOptions counted_turns(const std::shared_ptr<CountedServices>& services) {
    // The planner and the settle must share one services object: another one's count would stay at
    // zero and the turn would not wait for the calls.
    return TurnOptions{services, [services](ManualLoop& loop) { services->settle(loop); }};
}

// The id is the file name without its five-character ending: "x/ab.json" gives "ab". Other files
// are skipped. A copy that does not decode fails the test and is left out, and of two copies with
// the same id the first in path order stays.
Documents decode_server_copies(const std::map<std::string, std::string>& copies) {
    Documents out;
    for (const auto& [path, text] : copies) {
        const std::string name = std::filesystem::path(path).filename().string();
        if (!name.ends_with(".json")) continue;
        const std::string id = name.substr(0, name.size() - 5);
        auto document = decode_document(id, text);
        EXPECT_TRUE(document) << path;
        if (document) out.emplace(id, std::move(*document));
    }
    return out;
}

Documents server_copies_in(const std::filesystem::path& folder) {
    std::map<std::string, std::string> copies;
    // Before a first pass has made the folder there are no copies; iterating over a missing folder
    // would throw.
    if (!std::filesystem::exists(folder)) return {};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        copies[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return decode_server_copies(copies);
}

// Leaves the servers page showing, where sync_status finds its text; to work on tasks afterwards,
// choose the Inbox again.
void connect_account(Planner& p, std::string_view url, std::string_view user, std::string_view password) {
    p.choose_in_sidebar("Sync servers");
    p.type("server_url", url);
    p.type("server_user", user);
    p.type("server_password", password);
    p.click("connect");
}

// The status is the text right after the "Sync now" button, so the servers page must be showing.
// Without the button the result is empty, which the tests also take to mean that no account was
// kept.
std::string sync_status(Planner& p) {
    const auto all = p.texts();
    const auto button = std::ranges::find(all, "Sync now");
    if (button == all.end() || std::next(button) == all.end()) return {};
    return *std::next(button);
}

// Two versions take four texts, a title and its button each. The limit keeps out whatever the
// window shows after them, and would cut off a third version.
std::vector<std::string> versions_shown(Planner& p) {
    const auto all = p.texts();
    auto header = std::ranges::find(all, "Versions from other devices");
    if (header == all.end()) return {};
    std::vector<std::string> out;
    for (auto at = std::next(header); at != all.end() && out.size() < 4; ++at) out.push_back(*at);
    return out;
}

namespace {

// What a planner shows of its documents: the Inbox, the Trash and the tag's view.
struct Shown {
    std::vector<std::string> inbox;
    std::vector<std::string> trash;
    std::vector<std::string> home;
    bool operator==(const Shown&) const = default;
    // GoogleTest finds this by argument lookup and prints the three lists when a comparison fails.
    friend void PrintTo(const Shown& shown, std::ostream* out) {
        *out << "inbox " << ::testing::PrintToString(shown.inbox) << ", trash "
             << ::testing::PrintToString(shown.trash) << ", home " << ::testing::PrintToString(shown.home);
    }
};

std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::ranges::sort(texts);
    return texts;
}

Shown shown_views(Planner& p) {
    Shown shown;
    p.choose_in_sidebar("Inbox");
    shown.inbox = sorted(list_titles(p));
    p.choose_in_sidebar("Trash");
    shown.trash = sorted(list_titles(p));
    // The row may be missing; `home` then stays empty, just as for a view that lists nothing.
    if (p.sidebar_row("home")) {
        p.choose_in_sidebar("home");
        shown.home = sorted(list_titles(p));
    }
    // Callers go on to select a task by title, which needs the Inbox and not the last view
    // visited.
    p.choose_in_sidebar("Inbox");
    return shown;
}

}  // namespace

// Each turn starts a planner again on its own home, and the script relies on which edits have left
// it: a turn that ends without waiting for a tick keeps its edit in the local file until that
// planner's next start. A failed ASSERT leaves only its own turn's lambda, so the later turns
// still run and may fail as a consequence.
void run_two_planners(const SyncWorld& world) {
    PlannerHome a;
    PlannerHome b;
    const std::vector<std::string> concurrent{"Buy oat milk", "Keep this version", "Buy whole milk",
                                              "Keep this version"};

    // A makes two tasks and connects: the first pass sends them.
    run_turn(a, world.a, [&](Planner& p) {
        capture(p, {"Buy milk", "Bread"});
        connect_account(p, world.url, world.user, world.password);
        EXPECT_EQ(sync_status(p), "Up to date");
        EXPECT_EQ(std::ranges::count(p.texts(), world.url), 2) << "the url's field and the account's row";
    });
    // B connects and lists them; then it edits a title, not yet synced.
    run_turn(b, world.b, [&](Planner& p) {
        connect_account(p, world.url, world.user, world.password);
        EXPECT_EQ(sync_status(p), "Up to date");
        p.choose_in_sidebar("Inbox");
        ASSERT_EQ(sorted(list_titles(p)), (std::vector<std::string>{"Bread", "Buy milk"}));
        select_title(p, "Buy milk");
        p.type("item_title", "Buy oat milk");
        p.leave("item_title");
    });
    // A edits the same title; B's edit has not reached the server.
    run_turn(a, world.a, [&](Planner& p) {
        p.choose_in_sidebar("Inbox");
        select_title(p, "Buy milk");
        p.type("item_title", "Buy whole milk");
        p.leave("item_title");
    });
    // B's start-up pass sends its title; A's start-up pass then meets it.
    run_turn(b, world.b, [&](Planner& p) {
        EXPECT_EQ(sorted(list_titles(p)), (std::vector<std::string>{"Bread", "Buy oat milk"}));
    });
    run_turn(a, world.a, [&](Planner& p) {
        p.choose_in_sidebar("Inbox");
        select_title(p, "Buy whole milk");
        EXPECT_EQ(versions_shown(p), concurrent);
    });
    // B gets both versions too, and keeps one: its section goes, and the next tick
    // sends the choice.
    run_turn(b, world.b, [&](Planner& p) {
        p.choose_in_sidebar("Inbox");
        const auto titles = list_titles(p);
        ASSERT_EQ(titles.size(), 2u);
        // Picks the row that is not "Bread", without assuming the list's order or which of the two
        // titles B shows for the task.
        select_title(p, titles.front() == "Bread" ? titles.back() : titles.front());
        ASSERT_EQ(versions_shown(p), concurrent);
        p.click_text("Keep this version", "Versions from other devices");
        EXPECT_EQ(versions_shown(p), std::vector<std::string>{});
        EXPECT_EQ(p.text_of(p.need("item_title")), "Buy oat milk");
        // Without this wait the choice would stay in B's file and A's next start would still show
        // both versions.
        p.wait(sync_tick_ms);
    });
    // A gets the choice; it trashes a task and adds a tag and a step to the other.
    run_turn(a, world.a, [&](Planner& p) {
        p.choose_in_sidebar("Inbox");
        EXPECT_EQ(sorted(list_titles(p)), (std::vector<std::string>{"Bread", "Buy oat milk"}));
        select_title(p, "Buy oat milk");
        EXPECT_EQ(versions_shown(p), std::vector<std::string>{});
        p.type("tag_input", "home");
        p.click("add_tag");
        p.type("step_input", "Pour");
        p.click("add_step");
        const auto titles = list_titles(p);
        const auto bread = std::ranges::find(titles, "Bread");
        ASSERT_NE(bread, titles.end());
        // The row number is the position in the list as shown, so `titles` must not be sorted
        // here: "Bread" in second place is row 1.
        const auto cell = p.row_cell(p.list("item_list"), static_cast<std::uint64_t>(bread - titles.begin()));
        ASSERT_TRUE(cell);
        p.choose_in_context_menu(*cell, "Move to Trash");
        p.wait(sync_tick_ms);
    });
    // They travel to B.
    Shown shown_by_b;
    run_turn(b, world.b, [&](Planner& p) {
        shown_by_b = shown_views(p);
        EXPECT_EQ(shown_by_b, (Shown{{"Buy oat milk"}, {"Bread"}, {"Buy oat milk"}}));
        select_title(p, "Buy oat milk");
        EXPECT_TRUE(p.shows("Pour"));
    });
    // A quiet round: both windows show the same.
    run_turn(a, world.a, [&](Planner& p) { EXPECT_EQ(shown_views(p), shown_by_b); });
    run_turn(b, world.b, [&](Planner& p) { EXPECT_EQ(shown_views(p), shown_by_b); });

    // Windows can look alike over different data, so whole documents are compared too: A's file
    // with B's, then with the server's copies.
    const Documents in_a = a.stored_documents();
    EXPECT_EQ(in_a.size(), 3u);
    EXPECT_EQ(b.stored_documents(), in_a);
    EXPECT_EQ(world.server_documents(), in_a);
}

}  // namespace tavrin::e2e
