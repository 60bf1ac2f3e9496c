#include <gtest/gtest.h>

#include "yat/script/matching/text_matching.hpp"
#include "yat/script/messages/text_forms.hpp"
#include "yat/base/debug_text.hpp"

namespace {

using namespace yat::script;
using yat::core::Cap;
using yat::core::SizeClass;
using yat::core::SupportLevel;

TEST(TextFormsTest, QuotedAndOptionalTexts) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a\\b", R"("a\\b")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"\t\r\n", R"("\t\r\n")"},
        {std::string_view("\0", 1), R"("\0")"},
        {"e\xCC\x81", R"("e\u{301}")"},
        {"\x7F", R"("\u{7f}")"},
        {"\xC3\xA9 it's", "\"\xC3\xA9 it's\""},
    };
    for (const auto& [text, quoted] : cases) EXPECT_EQ(yat::debug_quoted(text), quoted) << text;
    EXPECT_EQ(optional_quoted(std::nullopt), "None");
    EXPECT_EQ(optional_quoted("a\n"), R"(Some("a\n"))");
}

TEST(TextFormsTest, SizeClassesAndRoles) {
    EXPECT_EQ(optional_size_class_text(std::nullopt), "None");
    EXPECT_EQ(optional_size_class_text(SizeClass{255, 0}), "None");
    EXPECT_EQ(optional_size_class_text(SizeClass{4, 0}), "Some(SizeClass { width: ExtraLarge, height: Compact })");
    EXPECT_EQ(size_class_text(SizeClass{1, 2}), "SizeClass { width: Medium, height: Expanded }");
    EXPECT_EQ(width_class_name(3), "Large");
    EXPECT_EQ(height_class_name(2), "Expanded");
    EXPECT_EQ(height_class_name(3), "Unknown");
    EXPECT_EQ(accessibility_role_text(5, 2), "Heading(2)");
    EXPECT_EQ(accessibility_role_text(0), "None");
    EXPECT_EQ(accessibility_role_text(12), "TabList");
}

TEST(TextFormsTest, CapabilityNamesMarksAndSkips) {
    EXPECT_EQ(yat::core::cap_name(Cap{103}), "HitSlop");
    EXPECT_EQ(yat::core::cap_name(Cap{104}), "");
    EXPECT_EQ(support_mark(SupportLevel::Supported), "N");
    EXPECT_EQ(support_mark(SupportLevel::Partial), "E");
    EXPECT_EQ(support_mark(SupportLevel::Unsupported), "-");
    const Cap required[] = {Cap::SearchField, Cap::PullRefreshGesture, Cap::HitSlop};
    EXPECT_EQ(capability_names(required), (std::vector<std::string>{"SearchField", "PullRefreshGesture", "HitSlop"}));
    auto unsupported_from_7 = [](Cap cap) {
        return static_cast<int>(cap) >= 7 ? SupportLevel::Unsupported : SupportLevel::Partial;
    };
    EXPECT_EQ(unsupported_capability_reason(required, unsupported_from_7),
              "Cap::PullRefreshGesture is Unsupported on this toolkit");
    EXPECT_EQ(unsupported_capability_reason({}, unsupported_from_7), std::nullopt);
    EXPECT_EQ(unsupported_capability_reason(required, [](Cap) { return SupportLevel::Supported; }), std::nullopt);
}

TEST(TextMatchingTest, ListsAndToolbarItems) {
    const std::vector<std::string> announced = {"Saved \u2068Plan\u2069", "Done"};
    EXPECT_TRUE(contains_ignoring_isolates(announced, "Saved Plan"));
    EXPECT_TRUE(contains_ignoring_isolates(announced, "\u2068Done\u2069"));
    EXPECT_FALSE(contains_ignoring_isolates({}, ""));
    const std::vector<std::string> urls = {"https://example.org/A"};
    EXPECT_TRUE(contains_exactly(urls, "https://example.org/A"));
    EXPECT_FALSE(contains_exactly(urls, "https://example.org/a"));
    std::vector<yat::spec::ToolbarItem> items(2);
    items[0].id = "save";
    items[1].id = "share";
    EXPECT_EQ(find_item_by_text(items, "share"), &items[1]);
    EXPECT_EQ(find_item_by_text(items, "Share"), nullptr);
}

}  // namespace
