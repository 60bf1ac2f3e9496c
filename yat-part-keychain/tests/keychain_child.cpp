// Helper for the credential store tests: a second process (a restart) that reads
// one entry and prints what it got: "secret <bytes>" or "error <kind>".
#include <cstdio>
#include <string>

#include "yat/keychain/keychain.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    auto future = yat::keychain::read_secret(argv[1], "Read the entry again");
    const yat::core::Waker waker(1);
    yat::core::Context cx(waker);
    auto ready = future.poll(cx);  // entries without consent are read at once
    if (!ready || !*ready) return 3;
    const auto& result = **ready;
    if (result) {
        std::printf("secret %.*s\n", static_cast<int>(result->size()), result->view().data());
    } else {
        std::printf("error %d\n", static_cast<int>(result.error().kind));
    }
    return 0;
}
