/*
 * Builds small font files in memory and checks which family and PostScript names are read from
 * them, then finds such files on disk by name. The helpers nest: name_table makes the table, sfnt
 * wraps it in a font, and collection wraps that font in a collection. All their offsets are exact,
 * so the damage tests can overwrite single fields at computed positions. The last test writes
 * fonts to a temporary directory and goes through listing, root choice and lookup.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/spec/font_files.hpp"

namespace {

using namespace yat::spec;
using yat::testing::EnvGuard;
using yat::testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

// One entry for name_table, which works out the length and offset of the string itself. The raw
// bytes must already be in the encoding of the platform, since nothing converts them.
struct NameRecord {
    std::uint16_t platform, encoding, language, id;
    std::string raw;  // the stored bytes
};

// Unscoped, with the type of the record fields, so the values fit into a NameRecord without casts.
enum : std::uint16_t { unicode = 0, mac = 1, windows = 3 };

// Writes each code unit high byte first, so "A" becomes 00 41. Units are not checked, which lets
// the tests store unpaired surrogates.
std::string utf16be(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += static_cast<char>(c >> 8), out += static_cast<char>(c & 0xFF);
    return out;
}

// Appends the low 16 bits, high byte first; anything above them is dropped.
void put16(Bytes& b, std::uint32_t v) { b.push_back(v >> 8), b.push_back(v & 0xFF); }
void put32(Bytes& b, std::uint32_t v) { put16(b, v >> 16), put16(b, v & 0xFFFF); }
// Overwrites four bytes in place, highest first. The caller must make sure that at + 4 does not
// exceed the size.
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Lays out a 6-byte header, 12 bytes per record and then all strings in one pool. The third header
// field is where the pool starts: 18 for one record, 30 for two.
Bytes name_table(const std::vector<NameRecord>& records) {
    Bytes t;
    put16(t, 0);
    put16(t, records.size());
    put16(t, 6 + 12 * records.size());
    std::string strings;
    for (const NameRecord& r : records) {
        put16(t, r.platform), put16(t, r.encoding), put16(t, r.language), put16(t, r.id);
        // The offset is the pool's size before this string is added, so it must be written before
        // the append below.
        put16(t, r.raw.size()), put16(t, strings.size());
        strings += r.raw;
    }
    t.insert(t.end(), strings.begin(), strings.end());
    return t;
}

// An sfnt with a "head" placeholder and then the name table, placed at `base`
// in its file (collections put fonts after their header).
Bytes sfnt(const Bytes& names, std::uint32_t base = 0, const char* version = "true") {
    // Copies four bytes by count and not as a C string, because one of the versions used starts
    // with a zero byte.
    Bytes f(version, version + 4);
    // The table count is 2, and the other three header fields stay zero.
    put16(f, 2), put16(f, 0), put16(f, 0), put16(f, 0);
    // Table offsets count from the start of the file, not of the font, so base is part of them.
    // After the 12-byte header and two 16-byte entries the data starts at 44, or at 60 when base
    // is 16.
    const std::uint32_t data = base + 12 + 2 * 16;
    f.insert(f.end(), {'h', 'e', 'a', 'd'}), put32(f, 0), put32(f, data), put32(f, 4);
    f.insert(f.end(), {'n', 'a', 'm', 'e'}), put32(f, 0), put32(f, data + 4), put32(f, names.size());
    // The four bytes of "head" data, which put the name table at data + 4.
    put32(f, 0);
    f.insert(f.end(), names.begin(), names.end());
    return f;
}

Bytes collection(const Bytes& names) {
    Bytes f = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1};
    // The font follows right after this field: 12 header bytes plus 4 make 16, the same base that
    // sfnt gets below.
    put32(f, 16);
    const Bytes font = sfnt(names, 16);
    f.insert(f.end(), font.begin(), font.end());
    return f;
}

std::optional<FontNames> names_of(const std::vector<NameRecord>& records) {
    return font_family_name(sfnt(name_table(records)));
}

FontNames named(std::string family, std::optional<std::string> postscript = std::nullopt) {
    return FontNames{std::move(family), std::move(postscript)};
}

TEST(FontFamilyName, NameChoice) {
    const std::string alpha = utf16be(u"Alpha");
    // Family id 16 beats id 1, and Windows English beats a Unicode name in either order; between
    // equals the first stays. Id 6 only fills the PostScript name. Some literals are split before
    // "B" because a hex escape would otherwise take that letter as another digit. An unpaired
    // surrogate becomes U+FFFD, bytes EF BF BD, and a leftover odd byte is dropped.
    struct Case {
        const char* name;
        std::vector<NameRecord> records;
        std::optional<FontNames> names;
    } cases[] = {
        {"typographic family wins",
         {{windows, 1, 0x409, 1, alpha}, {windows, 1, 0x409, 16, utf16be(u"Alpha Display")}},
         named("Alpha Display")},
        {"Windows English over Unicode",
         {{unicode, 3, 0, 1, utf16be(u"Uni")}, {windows, 1, 0x409, 1, utf16be(u"Win")}},
         named("Win")},
        {"Windows English stays before a later Unicode name",
         {{windows, 1, 0x409, 1, utf16be(u"Win")}, {unicode, 3, 0, 1, utf16be(u"Uni")}},
         named("Win")},
        {"of two other Windows languages the first stays",
         {{windows, 1, 0x407, 1, utf16be(u"Erste")}, {windows, 1, 0x40C, 1, utf16be(u"Seconde")}},
         named("Erste")},
        {"Macintosh Roman bytes map one to one", {{mac, 0, 0, 1, "Caf\xE9"}}, named("Caf\xC3\xA9")},
        {"other Macintosh encodings are skipped", {{mac, 1, 0, 1, "X"}}, std::nullopt},
        {"other platforms are skipped", {{2, 0, 0, 1, "X"}}, std::nullopt},
        {"PostScript name comes along",
         {{windows, 1, 0x409, 6, utf16be(u"Alpha-Bold")}, {windows, 1, 0x409, 1, alpha}},
         named("Alpha", "Alpha-Bold")},
        {"PostScript name alone is not a family", {{windows, 1, 0x409, 6, alpha}}, std::nullopt},
        {"blank names are skipped, others trimmed",
         {{windows, 1, 0x409, 1, utf16be(u"   ")}, {unicode, 3, 0, 1, utf16be(u" Beta\u00A0")}},
         named("Beta")},
        {"unpaired surrogates and an odd byte",
         {{windows, 1, 0x409, 1, utf16be(u"A\xD800" "B") + "C"}},
         named("A\xEF\xBF\xBD" "B")},
        {"a surrogate pair", {{windows, 1, 0x409, 1, utf16be(u"\xD83D\xDE00")}}, named("\xF0\x9F\x98\x80")},
    };
    for (const Case& c : cases) EXPECT_EQ(names_of(c.records), c.names) << c.name;
}

TEST(FontFamilyName, FileForms) {
    const Bytes names = name_table({{windows, 1, 0x409, 1, utf16be(u"Alpha")}});
    EXPECT_EQ(font_family_name(sfnt(names, 0, "\0\1\0\0")), named("Alpha"));
    EXPECT_EQ(font_family_name(sfnt(names, 0, "OTTO")), named("Alpha"));
    // The tables are the same as in the accepted files, so the version tag alone refuses this one.
    EXPECT_EQ(font_family_name(sfnt(names, 0, "wOFF")), std::nullopt);
    EXPECT_EQ(font_family_name(collection(names)), named("Alpha"));
    // 15 bytes: the header is whole, but the font offset at 12 needs 16.
    const Bytes short_collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(font_family_name(short_collection), std::nullopt);
}

// Offsets in a font file are outside input: none of them may lead a read past
// the file, whatever their sum.
TEST(FontFamilyName, HostileOffsetsFindNothing) {
    const Bytes names = name_table({{windows, 1, 0x409, 1, utf16be(u"Alpha")}});

    Bytes far_collection = collection(names);
    set32(far_collection, 12, 0xFFFFFFF0);
    Bytes just_past = collection(names);
    // Leaves 11 bytes after the font start, one fewer than an sfnt header takes.
    set32(just_past, 12, static_cast<std::uint32_t>(just_past.size() - 11));
    Bytes wrapping_table = sfnt(names);
    // The name entry is the second in the directory, so it starts at 12 + 16 = 28. Its offset
    // field is 8 bytes in and its length 12.
    set32(wrapping_table, 12 + 16 + 8, 0xFFFFFF00);  // name offset
    set32(wrapping_table, 12 + 16 + 12, 0x200);      // and length: the 32-bit sum wraps
    Bytes tiny_table = sfnt(names);
    set32(tiny_table, 12 + 16 + 12, 5);
    Bytes many_tables = sfnt(names);
    // Bytes 4 and 5 hold the table count, now 65535. The name entry is second, so the search meets
    // it before the records run out.
    many_tables[4] = 0xFF, many_tables[5] = 0xFF;  // more records than the file holds; "name" is still found
    Bytes record_past_table = sfnt(name_table({{windows, 1, 0x409, 1, utf16be(u"Alpha")}}));
    // The name table starts at 48, and byte 3 is the low half of its count. It is 6 + 12 + 10 = 28
    // bytes long, while a second record would end at 30. The whole table is then refused, although
    // its first record is intact.
    record_past_table[12 + 2 * 16 + 4 + 3] = 3;  // count 3: the second record header runs past the table
    Bytes string_past_table = sfnt(name_table({{windows, 1, 0x409, 1, utf16be(u"Alpha")},
                                               {windows, 1, 0x407, 1, utf16be(u"Zweite")}}));
    // Skips the 6-byte table header and 10 bytes of the first record to reach the high byte of its
    // string offset, turning 0 into 0x7F00. Only that record is lost, so the second name is
    // returned.
    string_past_table[12 + 2 * 16 + 4 + 6 + 10] = 0x7F;  // first string offset far past the table

    struct Case {
        const char* name;
        Bytes file;
        std::optional<FontNames> names;
    } cases[] = {
        {"collection font start 0xFFFFFFF0", far_collection, std::nullopt},
        {"collection font start past the header room", just_past, std::nullopt},
        {"table offset and length wrap 32 bits", wrapping_table, std::nullopt},
        {"name table shorter than 6 bytes", tiny_table, std::nullopt},
        {"table count beyond the file", many_tables, named("Alpha")},
        {"record header past the table", record_past_table, std::nullopt},
        {"string past the table is skipped", string_past_table, named("Zweite")},
    };
    for (const Case& c : cases) EXPECT_EQ(font_family_name(c.file), c.names) << c.name;

    const Bytes full = collection(names);
    // The name's string ends the file, so every shorter prefix has lost at least part of it and
    // must yield nothing.
    for (std::size_t n = 0; n < full.size(); ++n) {
        const Bytes prefix(full.begin(), full.begin() + n);
        EXPECT_EQ(font_family_name(prefix), std::nullopt) << n;
    }
}

TEST(FontFiles, ListingRootAndLookup) {
    TempDir dir;
    const auto font = [](const char16_t* family, const char16_t* postscript) {
        const std::string f = [&] {
            const Bytes b = sfnt(name_table({{windows, 1, 0x409, 1, utf16be(family)},
                                             {windows, 1, 0x409, 6, utf16be(postscript)}}));
            return std::string(b.begin(), b.end());
        }();
        return f;
    };
    // Listing goes by extension, in any letter case, and not by content: broken.ttc is listed
    // though it holds no font. The .woff file and the directory called d.ttf are left out.
    dir.write("A.TTF", font(u"Alpha", u"Alpha-Regular"));
    dir.write("b.otf", font(u"Beta", u"Beta-Bold"));
    dir.write("c.woff", font(u"Gamma", u"Gamma"));
    dir.write("broken.ttc", "not a font");
    std::filesystem::create_directories(dir.path() / "d.ttf");

    EXPECT_EQ(list_font_files(dir.path()),
              (std::vector{dir.path() / "A.TTF", dir.path() / "b.otf", dir.path() / "broken.ttc"}));
    // A directory that does not exist gives an empty list, not an error.
    EXPECT_TRUE(list_font_files(dir.path() / "missing").empty());

    {
        EnvGuard root("YAT_FONT_ROOT", dir.str());
        EXPECT_EQ(font_root(), dir.path());
        // Lookup ignores letter case and accepts either the family or the PostScript name. It
        // needs the whole name, so "Alph" finds nothing, and "Gamma" sits in a file the listing
        // leaves out.
        EXPECT_EQ(find_font_file("alpha"), dir.path() / "A.TTF");
        EXPECT_EQ(find_font_file("BETA-BOLD"), dir.path() / "b.otf");
        EXPECT_EQ(find_font_file("Gamma"), std::nullopt);
        EXPECT_EQ(find_font_file("Alph"), std::nullopt);
    }
    {
        // A root that names a file and not a directory is not taken.
        EnvGuard root("YAT_FONT_ROOT", (dir.path() / "A.TTF").string());
        EXPECT_NE(font_root(), dir.path() / "A.TTF");
    }
}

}  // namespace
