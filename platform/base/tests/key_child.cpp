// Helper for the data protection tests: `race <n>` starts n processes that wait
// on one pipe and then all seal a text at once, so they race to make the user's
// key. Each prints its blob as hex on one line; exit code 0 when all sealed.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "yat/platform/dpapi.hpp"

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "race") return 2;
    const int count = std::atoi(argv[2]);
    int gate[2];
    if (::pipe(gate) != 0) return 3;
    std::vector<pid_t> racers;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid < 0) return 4;
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            while (::read(gate[0], &byte, 1) > 0) {
            }
            auto blob = yat::platform::crypt_protect_data("racer " + std::to_string(i));
            if (!blob) {
                std::fprintf(stderr, "racer %d: %s\n", i, blob.error().message.c_str());
                ::_exit(1);
            }
            std::string line;
            static const char digits[] = "0123456789abcdef";
            for (unsigned char c : *blob) {
                line += digits[c >> 4];
                line += digits[c & 15];
            }
            line += '\n';
            ::write(STDOUT_FILENO, line.data(), line.size());
            ::_exit(0);
        }
        racers.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // every racer starts now
    int failed = 0;
    for (pid_t pid : racers) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
