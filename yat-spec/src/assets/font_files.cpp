/*
 * Finds the fonts an application ships and matches them by name. One folder is chosen, its font
 * files are listed in sorted order, and each file's "name" table is parsed directly from its
 * bytes. The big-endian readers do not check bounds, so each read in the parser follows a `fits`
 * test that covers it. `find_font_file` ties these steps together and returns the first file whose
 * family or PostScript name matches.
 */
#include "yat/spec/font_files.hpp"
#include "yat/base/utf8.hpp"
#include "yat/base/white_space.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "assets/byte_order.hpp"
#include "text/text_util.hpp"
#include "yat/base/env.hpp"
#include "yat/spec/assets.hpp"

namespace fs = std::filesystem;

namespace yat::spec {
namespace {

using detail::be16;
using detail::be32;
using detail::Bytes;

// Sums are taken in 64 bits, so offsets read from the file can never wrap.
bool fits(Bytes b, std::uint64_t offset, std::uint64_t length) noexcept {
    // The second test runs only once `offset` is known to be within the size, so the subtraction
    // cannot wrap below zero.
    return offset <= b.size() && length <= b.size() - offset;
}

bool tag_is(Bytes b, std::uint64_t at, const char (&tag)[5]) noexcept {
    return fits(b, at, 4) && std::memcmp(b.data() + at, tag, 4) == 0;
}

std::string decode_utf16be(Bytes b) {
    std::string out;
    const std::size_t units = b.size() / 2;  // an odd last byte is ignored
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = be16(b, 2 * i);
        // A surrogate pair is joined into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200
        // = U+1F600. A half without its partner becomes U+FFFD, and the unit after it is decoded
        // on its own.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char32_t low = be16(b, 2 * i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
    }
    return out;
}

std::string decode_mac_roman_as_latin1(Bytes b) {
    std::string out;
    for (std::uint8_t byte : b) append_utf8(out, byte);
    return out;
}

// Best string found so far for one kind of name; rank -1 means none yet.
struct Candidate {
    std::string text;
    int rank = -1;
};

std::optional<fs::path> existing_folder(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) return path;
    return std::nullopt;
}

std::vector<std::uint8_t> read_file(const fs::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves the stream failed and `ok` false; an empty file is a
    // success with no bytes.
    ok = in.good() || in.eof();
    return bytes;
}

}  // namespace

// Unlike the asset roots, this settles on a single folder. A variable that does not name an
// existing folder is passed over, and the ones beside the executable are tried.
std::optional<fs::path> font_root() {
    if (const auto value = env_utf8("YAT_FONT_ROOT"); value && !value->empty())
        if (auto folder = existing_folder(*value)) return folder;
    if (const auto dir = executable_dir()) {
        for (const char* candidate : {"../Resources/fonts", "Resources/fonts", "fonts"})
            if (auto folder = existing_folder(*dir / candidate)) return folder;
    }
    return std::nullopt;
}

std::vector<fs::path> list_font_files(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // A missing or unreadable folder gives an empty list, not an exception.
    if (error) return files;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code entry_error;
        if (!it->is_regular_file(entry_error) || entry_error) continue;
        std::string extension = it->path().extension().string();
        std::ranges::transform(extension, extension.begin(), detail::ascii_lower);
        if (extension == ".ttf" || extension == ".otf" || extension == ".ttc") files.push_back(it->path());
    }
    // The order in which a folder is read is unspecified; sorting makes the first match in
    // `find_font_file` the same on every run.
    std::ranges::stable_sort(files);
    return files;
}

std::vector<fs::path> font_files() {
    const auto root = font_root();
    return root ? list_font_files(*root) : std::vector<fs::path>{};
}

std::optional<FontNames> font_family_name(Bytes file) {
    std::uint64_t start = 0;
    // A collection lists the offsets of its fonts from byte 12 on; only the first font is read.
    if (tag_is(file, 0, "ttcf")) {
        if (file.size() < 16) return std::nullopt;
        start = be32(file, 12);
    }
    if (!fits(file, start, 12)) return std::nullopt;
    const bool sfnt = (be32(file, start) == 0x00010000) || tag_is(file, start, "OTTO") || tag_is(file, start, "true");
    if (!sfnt) return std::nullopt;
    const std::uint32_t table_count = be16(file, start + 4);

    std::optional<std::pair<std::uint64_t, std::uint64_t>> name_table;  // offset, length
    for (std::uint32_t i = 0; i < table_count; ++i) {
        // The font header takes 12 bytes and each table record 16, so the second record lies at
        // `start` + 28.
        const std::uint64_t record = start + 12 + 16ULL * i;
        if (!fits(file, record, 16)) break;
        if (!tag_is(file, record, "name")) continue;
        const std::uint64_t offset = be32(file, record + 8), length = be32(file, record + 12);
        // Table offsets count from the beginning of the file, in a collection as well, so `start`
        // is not added. The 6 bytes are the table header read below.
        if (!fits(file, offset, length) || length < 6) return std::nullopt;
        name_table = {offset, length};
        break;
    }
    if (!name_table) return std::nullopt;
    const Bytes table = file.subspan(name_table->first, name_table->second);

    const std::uint32_t count = be16(table, 2), storage = be16(table, 4);
    std::array<Candidate, 3> names;  // family, PostScript name, typographic family
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t record = 6 + 12ULL * i;
        // A record list that runs past the table gives up on the whole font, whereas a single
        // string outside the table only skips its own record.
        if (!fits(table, record, 12)) return std::nullopt;
        const std::uint32_t platform = be16(table, record), encoding = be16(table, record + 2),
                            language = be16(table, record + 4), name_id = be16(table, record + 6),
                            length = be16(table, record + 8), offset = be16(table, record + 10);
        // Name ids 1, 6 and 16 are the family, the PostScript name and the typographic family;
        // other ids are ignored.
        const int slot = name_id == 1 ? 0 : name_id == 6 ? 1 : name_id == 16 ? 2 : -1;
        if (slot < 0) continue;
        const std::uint64_t string_at = std::uint64_t{storage} + offset;
        if (!fits(table, string_at, length)) continue;
        const Bytes raw = table.subspan(string_at, length);
        int rank;
        std::string text;
        if (platform == 3) {
            // Ranks order the sources: Windows US English (0x0409) 3, other Windows languages 2,
            // Unicode platform 1, Mac Roman 0.
            rank = language == 0x0409 ? 3 : 2;
            text = decode_utf16be(raw);
        } else if (platform == 0) {
            rank = 1;
            text = decode_utf16be(raw);
        } else if (platform == 1 && encoding == 0) {
            rank = 0;
            text = decode_mac_roman_as_latin1(raw);
        } else {
            continue;
        }
        const std::string_view trimmed = trim_white_space(text);
        // A tie keeps the earlier string: the first Windows name in another language stays until a
        // US English one replaces it.
        if (trimmed.empty() || rank <= names[slot].rank) continue;
        names[slot] = Candidate{std::string(trimmed), rank};
    }
    // The typographic family wins whatever its rank, because the plain family of a large font
    // family may include a style, as in "Name Light".
    const Candidate& family = names[2].rank >= 0 ? names[2] : names[0];
    if (family.rank < 0) return std::nullopt;
    FontNames result{family.text, std::nullopt};
    if (names[1].rank >= 0) result.postscript_name = names[1].text;
    return result;
}

// Reads each file whole until one matches, and keeps nothing between calls. Files that cannot be
// read or parsed are skipped, and letter case is ignored for ASCII only.
std::optional<fs::path> find_font_file(std::string_view family) {
    for (const fs::path& path : font_files()) {
        bool ok = false;
        const std::vector<std::uint8_t> bytes = read_file(path, ok);
        if (!ok) continue;
        const auto names = font_family_name(bytes);
        if (!names) continue;
        if (detail::equals_ignoring_ascii_case(names->family, family) ||
            (names->postscript_name && detail::equals_ignoring_ascii_case(*names->postscript_name, family)))
            return path;
    }
    return std::nullopt;
}

}  // namespace yat::spec
