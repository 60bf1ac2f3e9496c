// The process's command line in the system's one-string form and its split.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/instance.hpp"

namespace yat::platform::win32 {

namespace {

// Joins the process's arguments into one Windows command line and splits such a line back into
// arguments. GetCommandLineW builds the line once from /proc/self/cmdline, quoting each argument
// so that split, used by CommandLineToArgvW, gets the same texts back. The quoting functions and
// split are therefore two halves of one rule and must change together. The split result is a
// single malloc block that the caller frees with LocalFree.
bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

// The program name is taken up to its closing quote with no escapes, as the
// split reads it; a name without blanks needs no quotes.
std::u16string quote_program(const std::u16string& name) {
    // An empty name gets quotes as well, or the first argument would be taken for the program.
    if (!name.empty() && name.find_first_of(u" \t") == std::u16string::npos) return name;
    return u"\"" + name + u"\"";
}

std::u16string quote_argument(const std::u16string& argument) {
    // Backslashes alone need no quotes, since split takes them literally unless a quote follows:
    // C:\dir stays as it is.
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos) return argument;
    std::u16string quoted = u"\"";
    // Backslashes are held back until the next character shows what they mean. One backslash and a
    // quote come out as three backslashes and the quote.
    std::size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Without the doubling, an argument ending in a backslash would escape the closing quote and
    // run on into the next argument.
    quoted.append(backslashes * 2, u'\\');  // before the closing quote
    quoted.push_back(u'"');
    return quoted;
}

std::vector<std::u16string> split(std::u16string_view line) {
    std::vector<std::u16string> arguments;
    std::size_t at = 0;
    std::u16string program;
    if (!line.empty() && line[0] == u'"') {
        std::size_t end = line.find(u'"', 1);
        // With no closing quote the rest of the line is the name. Text right after the closing
        // quote starts the next argument: "a"b gives a, then b.
        program = line.substr(1, end == std::u16string_view::npos ? std::u16string_view::npos : end - 1);
        at = end == std::u16string_view::npos ? line.size() : end + 1;
    } else {
        while (at < line.size() && !is_blank(line[at])) program.push_back(line[at++]);
    }
    // Added even when empty, so the result has at least one entry; a line that starts with a blank
    // yields an empty program name.
    arguments.push_back(std::move(program));
    for (;;) {
        while (at < line.size() && is_blank(line[at])) ++at;
        if (at >= line.size()) break;
        std::u16string argument;
        // Quotes switch this state anywhere in an argument and are not kept: a"b c"d is the one
        // argument ab cd.
        bool quoted = false;
        while (at < line.size() && (quoted || !is_blank(line[at]))) {
            char16_t c = line[at];
            if (c == u'\\') {
                std::size_t count = 0;
                while (at < line.size() && line[at] == u'\\') ++count, ++at;
                if (at < line.size() && line[at] == u'"') {
                    // Before a quote, each pair of backslashes is one. Three and a quote give one
                    // backslash and a literal quote; four give two, and the quote is left for the
                    // next round to open or close quoting.
                    argument.append(count / 2, u'\\');
                    if (count % 2 == 1) {
                        argument.push_back(u'"');
                        ++at;
                    }
                } else {
                    argument.append(count, u'\\');
                }
            } else if (c == u'"') {
                // The state stays quoted after such a pair: "a""b" is the one argument a"b.
                if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
                    argument.push_back(u'"');  // "" inside quotes is one quote
                    at += 2;
                } else {
                    quoted = !quoted;
                    ++at;
                }
            } else {
                argument.push_back(c);
                ++at;
            }
        }
        // Reached for "" too, which is how an empty argument survives.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::u16string own_command_line() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::u16string line;
    std::size_t start = 0;
    bool first = true;
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        // The kernel ends each argument with a null; text without a last one is still taken up to
        // the end.
        if (end == std::string::npos) end = raw.size();
        std::u16string argument = to_wide(std::string_view(raw).substr(start, end - start));
        if (!first) line.push_back(u' ');
        line += first ? quote_program(argument) : quote_argument(argument);
        first = false;
        // Steps over the one null, so two in a row yield an empty argument rather than being
        // skipped.
        start = end + 1;
    }
    return line;
}

}  // namespace

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" LPWSTR GetCommandLineW() {
    if (take_fault(Call::GetCommandLineW)) return nullptr;
    // Built at the first call that is not made to fail and never freed: every caller gets the same
    // buffer, so a change written to it is seen by all.
    static std::u16string* const line = new std::u16string(own_command_line());
    return line->data();
}

extern "C" LPWSTR* CommandLineToArgvW(LPCWSTR command_line, int* count) {
    if (take_fault(Call::CommandLineToArgvW)) return nullptr;
    if (count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> arguments;
    if (command_line == nullptr || command_line[0] == 0) {
        char path[4096];
        ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
        // readlink writes no terminator, so its count sets the length; a failure gives an empty
        // name.
        arguments.push_back(yat::platform::to_wide(std::string_view(path, size > 0 ? static_cast<std::size_t>(size) : 0)));
    } else {
        arguments = split(command_line);
    }
    // One block: the pointers, a null, then the texts, so LocalFree frees it all.
    std::size_t pointers = (arguments.size() + 1) * sizeof(LPWSTR);
    // In bytes, with a terminator for each text. For ab and c with 8-byte pointers the block is 3
    // * 8 + (3 + 2) * 2 = 34 bytes.
    std::size_t texts = 0;
    for (const auto& a : arguments) texts += (a.size() + 1) * sizeof(char16_t);
    auto* block = static_cast<char*>(std::malloc(pointers + texts));
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* table = reinterpret_cast<LPWSTR*>(block);
    // The pointers come first, at the aligned start of the block; the texts need less alignment
    // and can follow directly.
    auto* text = reinterpret_cast<char16_t*>(block + pointers);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        table[i] = text;
        std::memcpy(text, arguments[i].c_str(), (arguments[i].size() + 1) * sizeof(char16_t));
        text += arguments[i].size() + 1;
    }
    // The closing null is not part of the count.
    table[arguments.size()] = nullptr;
    *count = static_cast<int>(arguments.size());
    return table;
}

// Pairs with the malloc in CommandLineToArgvW. Null as the result means success.
extern "C" HLOCAL LocalFree(HLOCAL block) {
    std::free(block);
    return nullptr;
}
