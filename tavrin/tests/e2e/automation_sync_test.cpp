// Two `tavrin` programs on real files syncing through the Apache fixture over
// HTTPS, each driven over the automation protocol as an outside client drives it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "automated_planner.hpp"
#include "server_fixture.hpp"
#include "sync_script.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/test_servers.hpp"

namespace tavrin::e2e {
namespace {

using AutomatedSync = ServerFixture;

// Built through the JSON library rather than by joining strings, so a quote or backslash in a
// password or URL is escaped and the step stays valid.
std::string with_text(std::string_view op, std::string_view id, std::string_view text) {
    return nlohmann::json{{"op", op}, {"id", id}, {"text", text}}.dump();
}

// Uses `step` for the tap, not `act`: a refusal is expected while a pass runs and must lead to
// another try, not fail the test. It returns once a tap is accepted, which does not mean the pass
// has finished, so callers wait for the result they need.
void sync_now(AutomatedPlanner& planner) {
    planner.act(sidebar_row_step(servers_row));
    yat::testing::wait_until("\"sync now\" to take a tap", [&] {
        return planner.step(R"({"op":"tap","id":"sync_now"})").value("ok", false);
    });
}

// Types the account into the servers page and connects; done when "sync now" takes
// a tap, which it refuses while the connection test and the first pass run.
void connect(AutomatedPlanner& planner, const std::string& url, const std::string& user, const std::string& password) {
    planner.act(sidebar_row_step(servers_row));
    planner.act(with_text("input", "server_url", url));
    planner.act(with_text("input", "server_user", user));
    planner.act(with_text("input", "server_password", password));
    planner.act(R"({"op":"tap","id":"connect"})");
    sync_now(planner);
}

// The server's copy of the document, once it shows `field` as `value`.
void wait_for_server_copy(const std::filesystem::path& folder, const std::string& id, std::string_view field,
                          std::string_view value) {
    // The folder is read afresh on each try. A document that is absent or still holds an older
    // value counts as not yet there.
    yat::testing::wait_until("the server's copy of " + id + " with " + std::string(field), [&] {
        const Documents copies = server_copies_in(folder);
        const auto found = copies.find(id);
        return found != copies.end() && found->second.value(field) == value;
    });
}

// The size check does not stop the test, so an empty store has to yield an empty id here instead
// of dereferencing `begin()`.
std::string only_document_id(const PlannerHome& home) {
    const Documents stored = home.stored_documents();
    EXPECT_EQ(stored.size(), 1u);
    return stored.empty() ? std::string() : stored.begin()->first;
}

TEST_F(AutomatedSync, ATaskMadeInOnePlannerIsFinishedInTheOther) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    const Collection collection = own_collection(server);
    const std::string& password = server.at("DAV_PASSWORD");
    // Handed to both planners, whose environment is built from scratch, so that their TLS accepts
    // the fixture's certificate.
    const std::string trust = "SSL_CERT_FILE=" + server.at("SSL_CERT_FILE");
    PlannerHome home_a;
    PlannerHome home_b;
    std::optional<std::string> id;
    {
        AutomatedPlanner a({"YAT_DATA_DIR=" + home_a.path().string(), trust, "YAT_LOG_ACTIONS=1",
                            "YAT_RECORD=" + (home_a.path() / "recording.yaml").string()});
        connect(a, collection.url, server.at("DAV_USER"), password);
        a.act(sidebar_row_step(inbox_row));
        a.act(R"({"op":"toolbar","item":"new_task"})");
        a.act(with_text("input", "item_title", "Pay rent"));
        // The id is read from the planner's file next, so the typed title has to be settled first.
        a.act(R"({"op":"wait_idle"})");
        id = only_document_id(home_a);
        sync_now(a);
        // B must not connect before the task is on the server, or its first pass could find
        // nothing to fetch.
        wait_for_server_copy(collection.data, *id, "title", "Pay rent");
        // The document id is the same in both planners, so this one key finds the row in either:
        // id `x1` gives `row_done:x1`.
        const std::string row = "row_done:" + *id;

        {
            // B lives inside A's scope: both programs run at once, and A learns of the change by
            // syncing, not by a restart.
            AutomatedPlanner b({"YAT_DATA_DIR=" + home_b.path().string(), trust});
            connect(b, collection.url, server.at("DAV_USER"), password);
            b.act(sidebar_row_step(inbox_row));
            b.act(R"({"op":"wait_for","id":")" + row + R"(","timeout_secs":30})");
            b.act(R"({"op":"tap","id":")" + row + R"("})");
            // A finished task leaves the inbox, which shows that the tap took effect locally
            // before it is synced.
            b.act(R"({"op":"assert_missing","id":")" + row + R"("})");
            sync_now(b);
            // Waited for before the close, so that B does not exit with its upload still under
            // way.
            wait_for_server_copy(collection.data, *id, "done", "1");
            const auto ended = b.close();
            EXPECT_EQ(ended.exit_code, 0) << ended.stderr_text;
        }

        sync_now(a);
        a.act(sidebar_row_step(completed_row));
        a.act(R"({"op":"wait_for","id":")" + row + R"(","timeout_secs":30})");
        const auto ended = a.close();
        EXPECT_EQ(ended.exit_code, 0) << ended.stderr_text;
        EXPECT_EQ(ended.stderr_text.find(password), std::string::npos) << "the action log shows the password";
    }
    // Compared after both programs have exited, when neither can write its files any more.
    EXPECT_EQ(home_a.stored_documents(), home_b.stored_documents());
    const std::string recording = [&] {
        std::ifstream in(home_a.path() / "recording.yaml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // The typed password is left out of the recording, the tap that used it is not.
    EXPECT_NE(recording.find("id: connect"), std::string::npos) << recording;
    EXPECT_EQ(recording.find(password), std::string::npos) << "the recording holds the password";
}

}  // namespace
}  // namespace tavrin::e2e
