// An Apache of tests/servers/apache.sh that belongs to one test or benchmark alone,
// living in a temporary folder: for runs that stop the server on purpose, which
// the shared CTest fixture must never see.
//
// The constructor starts it (a few seconds) and throws when it does not come up;
// the destructor stops it and removes its files. `halt` ends its process and keeps
// its files; `restart` starts it again on the same port, users and data.
// The trap: the server's files are not always in the temporary folder (run as
// root under a TMPDIR its workers cannot reach, the script puts them below
// /tmp): their places come from what the script wrote.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "yat/testing/temp_dir.hpp"
#include "yat/testing/test_servers.hpp"

namespace yat::testing {

class OwnApache {
public:
    // `script` is the path of apache.sh.
    explicit OwnApache(std::string script);
    ~OwnApache();
    OwnApache(const OwnApache&) = delete;
    OwnApache& operator=(const OwnApache&) = delete;

    // DAV_URL, DAV_USER, DAV_PASSWORD, DAV_DATA, SSL_CERT_FILE, ... as the fixture's.
    const ServerEnv& env() const { return *env_; }
    std::string access_log() const { return env_->at("ACCESS_LOG"); }

    // Ends the server and waits until it is gone; its files stay.
    void halt();
    // Starts the halted server again and waits until it accepts.
    void restart();

private:
    std::string script_;
    TempDir folder_{"yat-own-apache"};
    std::optional<ServerEnv> env_;
};

}  // namespace yat::testing
