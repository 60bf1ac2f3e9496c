/*
 * Keeps window frames between runs in one text file in the config folder, one line per key. Both
 * public functions read and parse the file anew, so nothing is cached between calls. A save
 * rebuilds the text without the key's old lines, appends the new one and replaces the file as a
 * whole. Failures end in an empty result or an unsaved frame; the caller of a save is not told.
 */
#include "yat/core/windows/remembered_frames.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "finite_number.hpp"
#include "yat/base/float_text.hpp"
#include "yat/base/log.hpp"
#include "yat/base/private_files.hpp"
#include "yat/base/utf8.hpp"
#include "yat/spec/app_paths.hpp"

namespace yat::core {

namespace {

constexpr const char* kFramesLog = "yat_core::frames";
constexpr const char* kFileName = "yat-windows.txt";

std::optional<std::filesystem::path> frames_file() {
    auto dir = spec::config_dir();
    if (!dir) return std::nullopt;
    return *dir / kFileName;
}

// The whole file; none when it is missing or cannot be read to its end.
std::optional<std::string> read_file(const std::filesystem::path& file) {
    // O_CLOEXEC keeps the descriptor from being inherited by programs the process starts.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) break;
        // A read interrupted by a signal is repeated. Any other error discards what was read so
        // far, so part of a file is never taken for the whole.
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// The file's lines; none for a missing, unreadable or non-UTF-8 file.
std::vector<std::string> read_lines(const std::filesystem::path& file) {
    std::optional<std::string> read = read_file(file);
    if (!read || !is_valid_utf8(*read)) return {};
    const std::string& text = *read;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The strict comparison keeps a final line break from adding an empty line: "a\nb\n" gives two
    // lines. Empty lines in the middle are kept.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Without this, a file with CRLF line ends would have "1\r" as its last field, and the
        // maximized flag would be lost.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The key is a view into the parsed line and must not outlive it; the frame is a copy.
struct ParsedLine {
    std::string_view key;
    RememberedFrame frame;
};

std::optional<ParsedLine> parse_line(std::string_view line) {
    std::array<std::string_view, 6> fields;
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < fields.size()) {
        const std::size_t tab = line.find('\t', start);
        // The sixth field also stops at a tab, so anything after it is ignored.
        fields[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (count < fields.size()) return std::nullopt;
    std::array<double, 4> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        auto number = detail::parse_finite_number(fields[i + 1]);
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    // x and y may be zero or negative, but a frame without a positive width and height is
    // rejected.
    if (!(numbers[2] > 0.0) || !(numbers[3] > 0.0)) return std::nullopt;
    // The fields main, 10, 20, 800, 600, 1 give key main, an 800 by 600 frame at 10, 20, and
    // maximized. Any flag other than "1" reads as not maximized.
    return ParsedLine{fields[0], {numbers[0], numbers[1], numbers[2], numbers[3], fields[5] == "1"}};
}

bool writable_frame(std::string_view key, const RememberedFrame& frame) {
    // Such a key would break the line format: "a\tb" would read back as key "a" with "b" in the
    // place of x.
    if (key.find_first_of("\t\r\n") != std::string_view::npos) {
        YAT_LOG(debug, kFramesLog, "remembered window frame not saved: its key holds a tab or a line break");
        return false;
    }
    const bool finite = std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
                        std::isfinite(frame.height);
    if (!finite || !(frame.width > 0.0) || !(frame.height > 0.0)) {
        YAT_LOG(debug, kFramesLog, "remembered window frame not saved: {} x {} at {}, {} is no window frame",
                frame.width, frame.height, frame.x, frame.y);
        return false;
    }
    return true;
}

}  // namespace

std::optional<RememberedFrame> remembered_frame(std::string_view key) {
    const auto file = frames_file();
    if (!file) return std::nullopt;
    for (const std::string& line : read_lines(*file)) {
        auto parsed = parse_line(line);
        // The first matching line wins, and lines that do not parse are passed over.
        if (parsed && parsed->key == key) return parsed->frame;
    }
    return std::nullopt;
}

void save_frame(std::string_view key, const RememberedFrame& frame) {
    const auto file = frames_file();
    if (!file || !writable_frame(key, frame)) return;
    std::string text;
    for (const std::string& line : read_lines(*file)) {
        auto parsed = parse_line(line);
        // All old lines of this key are dropped, duplicates too. Lines that do not parse are
        // carried over, as are the frames of other keys.
        if (parsed && parsed->key == key) continue;
        text += line;
        text += '\n';
    }
    text += key;
    for (double number : {frame.x, frame.y, frame.width, frame.height}) {
        text += '\t';
        yat::append_shortest_text(text, number);  // reads back as the same number
    }
    text += frame.maximized ? "\t1\n" : "\t0\n";
    std::error_code error;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(file->parent_path(), error);
    if (error) return;  // no folder to write into: the frame is simply not remembered
    // Readers see the old frames or the new ones, never half a file.
    if (auto written = replace_file(*file, text); !written)
        YAT_LOG(debug, kFramesLog, "remembered window frame not saved: {}", written.error().message());
}

}  // namespace yat::core
