// Fonts, monitors and URLs: the rules the queries follow, and the queries over
// the stand-in's one monitor and installed fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/system_queries.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/process.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/xaml/yat_xaml.h"

namespace {

// The modules the queries load by name are there from the first test on, as the
// backend's start registers them before any query; the shim keeps what it loaded.
class SystemModules : public ::testing::Environment {
public:
    // GoogleTest owns the registered environment and runs its SetUp ahead of the first test, so no
    // test registers the modules itself or depends on another having done so.
    void SetUp() override { yat::platform::win32::register_system_modules(); }
};
::testing::Environment* const system_modules = ::testing::AddGlobalTestEnvironment(new SystemModules);

// The weight goes to the nearest hundred with halves rounded up, then into 100 to 900: 349 gives
// 300, 350 gives 400, and 950 would round to 1000 but is held at 900. Zero and negative weights
// end at 100.
TEST(System, WeightClasses) {
    const std::pair<int, int> cases[] = {{350, 400}, {349, 300}, {950, 900}, {1, 100}, {0, 100},
                                         {-40, 100}, {400, 400}, {700, 700}, {849, 800}, {1000, 900}};
    for (auto [weight, expected] : cases) EXPECT_EQ(yat::xaml::weight_class(weight), expected) << weight;
}

// The 128-byte buffer takes at most 127 bytes of text and a terminator. A character that does not
// fit whole is dropped whole, so the result can be shorter than 127 bytes.
TEST(System, CutsNeverSplitACharacter) {
    char out[128];
    struct Case {
        std::string text;
        std::string expected;
    };
    // 126 ASCII bytes, then a two-byte "é": byte 128 would be its second half.
    std::string pad(126, 'a');
    // In the first case 126 + 2 bytes is one too many, so the whole character goes and 126 bytes
    // remain. In the fifth, 124 + 3 is exactly 127, so the three-byte character stays and only the
    // "z" is lost.
    const Case cases[] = {
        {pad + "\xC3\xA9", pad},
        {pad + "b\xC3\xA9", pad + "b"},
        {std::string(127, 'c'), std::string(127, 'c')},
        {std::string(200, 'c'), std::string(127, 'c')},
        {pad.substr(0, 124) + "\xE2\x82\xAC" "z", pad.substr(0, 124) + "\xE2\x82\xAC"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The buffer is not cleared between cases, so each call has to write its own terminator.
        // The empty text comes last, when the buffer still holds the text of the case before it.
        yat::xaml::copy_utf8_cut(c.text, out, sizeof out);
        EXPECT_EQ(std::string(out), c.expected) << c.text.size();
    }
}

TEST(System, AbsoluteUris) {
    // A scheme starts with a letter, may go on with characters such as "+", "." and "-", and needs
    // something after its colon. Spaces and control characters make the whole text fail, even
    // behind a good scheme.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/a?b", true}, {"mailto:someone@example.com", true}, {"tavrin+x.y-z:open", true},
        {"example.com", false}, {"/tmp/file", false}, {"https:", false}, {"1http://x", false},
        {"https://exa mple.com", false}, {"https://a\x01", false}, {"", false}, {":x", false},
    };
    for (auto [text, absolute] : cases) EXPECT_EQ(yat::xaml::is_absolute_uri(text), absolute) << text;
}

// The refused inputs go first, so the accepted address must be the newest entry of the list of
// opened ones. The count then looks through the whole list, as the refused text could stand
// anywhere in it.
TEST(System, OpenUrlStartsOnlyAbsoluteUris) {
    yat_xaml_open_url("not a uri");
    yat_xaml_open_url(nullptr);
    yat_xaml_open_url("https://example.com/h64");
    const auto after = yat::platform::win32::opened_urls();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), "https://example.com/h64");
    EXPECT_EQ(std::count(after.begin(), after.end(), "not a uri"), 0);
}

TEST(System, MonitorsAreCountedThenFilled) {
    // A null buffer with capacity 0 is the counting call: a caller asks for the number first,
    // makes room, and calls again.
    EXPECT_EQ(yat_xaml_monitors(nullptr, 0), 1u);
    YatXamlMonitor records[2];
    std::memset(records, 0, sizeof records);
    // This value is set before the call so that a write past the one monitor would show; the other
    // fields of the record are zero.
    records[1].scale = 1.0;
    ASSERT_EQ(yat_xaml_monitors(records, 2), 1u);
    const YatXamlMonitor& m = records[0];
    EXPECT_EQ(m.width, 1920);
    EXPECT_EQ(m.height, 1080);
    EXPECT_EQ(m.work_height, 1080);
    EXPECT_EQ(m.scale, 1.0);
    EXPECT_EQ(m.primary, 1);
    EXPECT_STREQ(m.name, "Generic PnP Monitor");
    // rfind with start position 0 can match only at the front, which makes this a prefix test; the
    // rest of the id is left open.
    EXPECT_EQ(std::string(m.id).rfind("\\\\?\\DISPLAY#", 0), 0u) << m.id;
    EXPECT_EQ(records[1].scale, 1.0) << "a record past the monitors stays as the caller preset it";
    // A monitor whose information cannot be read is neither filled nor counted.
    yat::platform::win32::testing::fail_next(yat::platform::win32::Call::GetMonitorInfoW);
    // The failure is armed anew before each call because it applies to the next one only. Filling
    // and counting must agree, or a caller would size its buffer for a record that does not come.
    EXPECT_EQ(yat_xaml_monitors(records, 2), 0u);
    yat::platform::win32::testing::fail_next(yat::platform::win32::Call::GetMonitorInfoW);
    EXPECT_EQ(yat_xaml_monitors(nullptr, 0), 0u) << "the count without a buffer agrees";
}

TEST(System, OneOfTwoMonitorsAtOneAndAHalfSystemScale) {
    namespace win32 = yat::platform::win32;
    // 144 dpi over the base of 96 gives a system scale of 1.5. Positions and sizes are divided by
    // it, so the 1920-pixel primary monitor becomes 1280 wide.
    win32::set_system_dpi(144);
    win32::SystemValues values;
    // A 2560-pixel monitor at 200 %, whose description is cut inside a two-byte character.
    std::u16string description(126, u'd');
    description += u"\u00E9\u00E9";
    // The second monitor spans 4480 - 1920 = 2560 pixels at 192 dpi, so its own scale is 2. Its
    // width is still 2560 / 1.5, and its left edge 1920 / 1.5 = 1280 meets the right edge of the
    // first.
    values.more_monitors.push_back({{1920, 0, 4480, 1440}, {1920, 0, 4480, 1400}, 192, description});
    win32::set_system_values(values);
    YatXamlMonitor records[2];
    std::memset(records, 0, sizeof records);
    // The return value is the number of monitors, not of records written, so a caller can tell
    // that its buffer was too small.
    EXPECT_EQ(yat_xaml_monitors(records, 1), 2u) << "counted beyond the capacity";
    EXPECT_EQ(records[0].width, 1280.0);
    EXPECT_EQ(records[0].primary, 1);
    EXPECT_EQ(records[1].width, 0.0) << "not written past the capacity";
    EXPECT_EQ(yat_xaml_monitors(records, 2), 2u);
    EXPECT_DOUBLE_EQ(records[1].width, 2560 / 1.5);
    EXPECT_DOUBLE_EQ(records[1].x, 1280.0);
    EXPECT_DOUBLE_EQ(records[1].work_height, 1400 / 1.5);
    EXPECT_EQ(records[1].scale, 2.0);
    EXPECT_EQ(records[1].primary, 0);
    EXPECT_EQ(std::string(records[1].name), std::string(126, 'd')) << "the cut falls before the split character";
    // Both settings outlive the test, so they are put back for the tests that follow. The checks
    // above are all EXPECTs, which let a failing run get this far.
    win32::set_system_values(win32::SystemValues{});
    win32::set_system_dpi(96);
}

TEST(System, FontFamiliesListFacesWithWeightAndSlant) {
    // The list comes in malloc'ed memory that the caller frees; it is copied first so that the
    // later checks can still use it.
    char* text = yat_xaml_font_families();
    ASSERT_NE(text, nullptr);
    std::string fonts = text;
    std::free(text);
    // DejaVu Sans is installed with the renderer's fonts: an upright 400 and a bold italic 700.
    std::string family;
    // Families are parted by 0x1E and their fields by 0x1F. For the last family find returns npos,
    // which min turns into the text's length; start then passes the length and the loop ends.
    for (std::size_t start = 0; start <= fonts.size();) {
        std::size_t end = std::min(fonts.find('\x1E', start), fonts.size());
        std::string entry = fonts.substr(start, end - start);
        // The separator belongs to the prefix, so a longer family name such as "DejaVu Sans Mono"
        // does not match.
        if (entry.rfind("DejaVu Sans\x1F", 0) == 0) family = entry;
        start = end + 1;
    }
    ASSERT_FALSE(family.empty()) << "no DejaVu Sans family";
    // The literals are split because a hex escape takes in every hex digit after it: "\x1F" joined
    // to "Book" would read the B as part of the number.
    EXPECT_NE(family.find("\x1F" "Book\x1F" "400\x1F" "0"), std::string::npos) << family;
    EXPECT_NE(family.find("\x1F" "700\x1F" "1"), std::string::npos) << family;
}

}  // namespace
