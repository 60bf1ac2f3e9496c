// What the sync store's tests share: a store on the scripted server, and the
// outcome of an operation as one short text.
#pragma once

#include <gtest/gtest.h>

#include "dav_test_support.hpp"
#include "yat/part_http_testing/manual_network_clock.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/sync_webdav/webdav_store.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::sync_webdav::testing {

using yat::reactive::testing::ManualLoop;
using yat::webdav::testing::run_to_end;

// "ok", or the kind of the error ("Conflict", ...).
template <class T>
std::string outcome_of(const yat::sync::RemoteResult<T>& r) {
    return r ? "ok" : std::string(yat::sync::kind_name(r.error().kind));
}

inline const yat::testing::TempDir& certificate_folder() {
    static const yat::testing::TempDir folder("yat-sync-webdav-certs");
    return folder;
}

class ScriptedStoreTest : public yat::reactive::testing::LoopTest {
public:
    const yat::testing::TempDir& certificates = certificate_folder();
    std::unique_ptr<yat::webdav::testing::ScriptedServer> server =
        std::make_unique<yat::webdav::testing::ScriptedServer>(certificates.str());
    yat::testing::EnvGuard ca{"SSL_CERT_FILE", certificates.str() + "/ca.pem"};
    yat::testing::EnvGuard no_proxy{"NO_PROXY", "127.0.0.1,localhost,::1"};
    // Retries wait on this clock, which never moves by itself: a retried read
    // would hang, so each fault below is answered once.
    std::shared_ptr<yat::http::testing::ManualNetworkClock> clock =
        std::make_shared<yat::http::testing::ManualNetworkClock>();

    WebDavStore store(yat::webdav::WebDavOptions options = {}) {
        auto endpoint = yat::webdav::parse_endpoint(server->url("/dav/"), false);
        EXPECT_TRUE(endpoint);
        options.jitter_seed = 1;
        options.max_attempts = 1;
        return WebDavStore(yat::webdav::WebDavClient::create(
            std::move(*endpoint), yat::webdav::Credentials::basic("ana", yat::SecretText("pa55")), options,
            {clock, nullptr}));
    }
    // The request lines received since the last call: "MKCOL /dav/a/", ...
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const auto& r : server->requests()) out.push_back(r.line.substr(0, r.line.rfind(' ')));
        return out;
    }
};

}  // namespace yat::sync_webdav::testing
