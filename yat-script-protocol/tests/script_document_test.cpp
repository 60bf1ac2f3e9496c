#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <regex>

#include <yaml-cpp/yaml.h>

#include "yat/script_protocol/format/script_document.hpp"

namespace {

namespace forms = yat::script_protocol::forms;
namespace steps = yat::script_protocol::steps;
using namespace yat::script_protocol;
using yat::json::Array;
using yat::json::Object;
using yat::json::Value;

// A plain scalar typed as YAML 1.2's core schema reads it; a quoted or block one
// (tag "!") is a string.
Value scalar_value(const YAML::Node& node) {
    const std::string& text = node.Scalar();
    if (node.Tag() == "!") return text;
    static const std::regex null_word("null|Null|NULL|~|");
    static const std::regex true_word("true|True|TRUE");
    static const std::regex false_word("false|False|FALSE");
    static const std::regex unsigned_number("[0-9]+");
    static const std::regex negative_number("-[0-9]+");
    static const std::regex float_number(R"([-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?)");
    if (std::regex_match(text, null_word)) return nullptr;
    if (std::regex_match(text, true_word)) return true;
    if (std::regex_match(text, false_word)) return false;
    if (std::regex_match(text, unsigned_number)) return std::uint64_t{std::stoull(text)};
    if (std::regex_match(text, negative_number)) return std::int64_t{std::stoll(text)};
    if (std::regex_match(text, float_number)) return node.as<double>();
    return text;
}

Value tree_of(const YAML::Node& node) {
    switch (node.Type()) {
        case YAML::NodeType::Map: {
            Object object;
            for (const auto& member : node) object.emplace(member.first.as<std::string>(), tree_of(member.second));
            return object;
        }
        case YAML::NodeType::Sequence: {
            Array array;
            for (const auto& element : node) array.push_back(tree_of(element));
            return array;
        }
        case YAML::NodeType::Null: return nullptr;
        default: return scalar_value(node);
    }
}

Value read_back(const std::string& yaml) { return tree_of(YAML::Load(yaml)); }

Object flow_of(std::vector<Object> entries) {
    Array flow;
    for (auto& entry : entries) flow.emplace_back(std::move(entry));
    return Object{{"flow", std::move(flow)}};
}

TEST(ScriptDocumentTest, LayoutOfRecordings) {
    const std::pair<std::vector<Step>, std::string> cases[] = {
        {{}, "flow: []\n"},
        {{steps::Undo{}, steps::Redo{}, steps::MemoryUsage{}}, "flow:\n- undo: null\n- redo: null\n- memory_usage: null\n"},
        {{steps::NavBack{false}}, "flow:\n- nav_back: null\n"},
        {{steps::NavBack{true}}, "flow:\n- nav_back:\n    native: true\n"},
        {{steps::Tap{"save", true, 2, Point{1, 2.5}, {"shift"}}},
         "flow:\n- tap:\n    at:\n      - 1.0\n      - 2.5\n    id: save\n    if_present: true\n    modifiers:\n      - shift\n"
         "    repeat: 2\n"},
        {{steps::Tap{"a"}}, "flow:\n- tap:\n    id: a\n    if_present: false\n    modifiers: []\n"},
        {{steps::Navigate{"true"}, steps::Navigate{"null"}, steps::Navigate{"12"}, steps::Navigate{"0x1F"},
          steps::Navigate{"save"}, steps::Navigate{"~"}, steps::Navigate{"It's: here"}},
         "flow:\n- navigate:\n    route: 'true'\n- navigate:\n    route: 'null'\n- navigate:\n    route: '12'\n"
         "- navigate:\n    route: '0x1F'\n- navigate:\n    route: save\n- navigate:\n    route: '~'\n"
         "- navigate:\n    route: 'It''s: here'\n"},
        {{steps::AssertText{"t", "a\nb"}, steps::AssertText{"t", " a\n"}, steps::AssertText{"t", "a\r\n\x01"}},
         "flow:\n- assert_text:\n    id: t\n    text: |-\n      a\n      b\n- assert_text:\n    id: t\n    text: |2\n       a\n"
         "- assert_text:\n    id: t\n    text: \"a\\r\\n\\x01\"\n"},
        {{steps::AssertValue{"v", Object{{"z", Array{}}, {"a", Object{}}, {"m", Array{Array{std::int64_t{-1}}}}}}},
         "flow:\n- assert_value:\n    id: v\n    value:\n      a: {}\n      m:\n        -\n          - -1\n      z: []\n"},
    };
    for (const auto& [recorded, expected] : cases) {
        const std::string yaml = recording_to_yaml(recorded);
        EXPECT_EQ(yaml, expected);
        std::vector<Object> entries;
        for (const auto& step : recorded) entries.push_back(flow_entry(ScriptStep{step, {}}));
        EXPECT_EQ(read_back(yaml), Value(flow_of(entries))) << yaml;
    }
}

TEST(ScriptDocumentTest, ExtraMembers) {
    ScriptDocument document;
    document.stop_on_failure = true;
    document.extra = Object{{"flow", "replaced"}, {"on_failure", "go on"}, {"name", "smoke"}};
    document.flow.push_back(ScriptStep{steps::NavBack{false}, Object{{"native", true}}});
    document.flow.push_back(ScriptStep{steps::WaitFor{"list"}, Object{{"timeout_secs", 5.0}, {"op", "tap"}, {"note", "n"}}});
    document.flow.push_back(ScriptStep{steps::CloseWindow{}, Object{{"window", Value{}}}});
    const std::string yaml = document_to_yaml(document);
    EXPECT_EQ(yaml,
              "flow:\n- nav_back: null\n- wait_for:\n    id: list\n    note: 'n'\n    timeout_secs: null\n"
              "- close_window:\n    window: null\nname: smoke\non_failure: stop\n");
    document.stop_on_failure = false;
    EXPECT_EQ(read_back(document_to_yaml(document)).data.index(), Value(Object{}).data.index());
    EXPECT_EQ(document_to_yaml(document).find("on_failure"), std::string::npos);
    EXPECT_EQ(step_object(steps::Undo{}), (Object{{"op", "undo"}}));
    EXPECT_EQ(script_step_object(ScriptStep{steps::Undo{}, Object{{"op", "x"}, {"k", 1.5}}}),
              (Object{{"k", 1.5}, {"op", "undo"}}));
}

// Texts that a block scalar or an implicit key cannot carry as they are: each is
// saved as an `input` step's text and as a key and a value of an `assert_value`,
// and reads back the same. A literal block whose first line starts with a blank
// or a tab states its indentation, since a reader that looks for it on that line
// stops at the tab; a key past 1024 characters is an explicit "? " key.
TEST(ScriptDocumentTest, TextsThatNeedAnIndicatorOrAnExplicitKeyReadBack) {
    const auto longer = [](std::size_t n, std::string_view unit) {
        std::string text;
        while (text.size() < n) text += unit;
        return text.substr(0, n);
    };
    const std::string texts[] = {
        "\tlead",
        "\tlead\nsecond",
        "\t\nsecond",
        "\n\tafter a blank line",
        "  two\nspaces",
        " one\n",
        "\t\ttabs\n\n",
        "\n",
        "\n\n\t",
        "trailing\n\n\n",
        "control\x01\nx",
        "\x7f\tdel",
        "nul\x1f",
        longer(1023, "k"),
        longer(1024, "k"),
        longer(1025, "k"),
        longer(3000, "\xC3\xA9"),   // 1500 characters of two bytes each
        longer(1023, "'"),           // quoted, every quote doubled
        longer(1030, "a\nb") + "\t",  // double-quoted with escapes
        "- " + longer(1100, "x: "),
    };
    for (const std::string& text : texts) {
        const std::vector<Step> recorded = {steps::Input{"field", text, std::nullopt, std::nullopt},
                                            steps::AssertValue{"v", Object{{text, text}, {"k", Object{{text, 1.5}}}}}};
        const std::string yaml = recording_to_yaml(recorded);
        std::vector<Object> entries;
        for (const auto& step : recorded) entries.push_back(flow_entry(ScriptStep{step, {}}));
        Value read;
        try {
            read = read_back(yaml);
        } catch (const YAML::Exception& e) {
            ADD_FAILURE() << e.what() << " in\n" << yaml;
            continue;
        }
        EXPECT_EQ(read, Value(flow_of(entries))) << yaml;
        std::istringstream lines(yaml);
        for (std::string line, previous; std::getline(lines, line); previous = line) {
            if (previous.ends_with("|") || previous.ends_with("|-") || previous.ends_with("|+")) {
                EXPECT_TRUE(line.find_first_not_of(' ') == std::string::npos || line[line.find_first_not_of(' ')] != '\t')
                    << "a block without an indentation indicator starts with a tab:\n" << yaml;
            }
        }
    }
}

// ---- Every operation with generated values ------------------------------------------

const std::vector<std::string> pieces = {
    "a", "save", " ", "\t", "\n", "\r", ":", ": ", "#", " #", "'", "\"", "\\", "-", "- ", "?", "[", "{", "&", "*",
    "!", "|", ">", "%", "@", "`", ",", "true", "null", "NULL", "12", "0x1F", "~", "yes", "No", "off", ".5", "1e3",
    "+1", "-2", "\xC3\xA9", "\xE2\x80\xA8", "\xC2\x85", "\x01", "\x7F", "\xEF\xBB\xBF", "\xF0\x9F\x98\x80", ".inf"};

struct Generator {
    std::mt19937 random;
    bool coin() { return random() % 2; }
    std::string text() {
        std::string s;
        for (auto n = random() % 4; n > 0; --n) s += pieces[random() % pieces.size()];
        return s;
    }
    double number() {
        const double values[] = {0.0, -0.0, 2.0, 0.1, -1e300, 1e-300, 123456.789, 5e-324};
        return values[random() % std::size(values)];
    }
    Value json(int depth) {
        switch (random() % (depth > 2 ? 5 : 7)) {
            case 0: return nullptr;
            case 1: return coin();
            case 2: return std::uint64_t{random()};
            case 3: return number();
            case 4: return text();
            case 5: {
                Array array;
                for (auto n = random() % 3; n > 0; --n) array.push_back(json(depth + 1));
                return array;
            }
            default: {
                Object object;
                for (auto n = random() % 3; n > 0; --n) object.insert_or_assign(text(), json(depth + 1));
                return object;
            }
        }
    }
    template <class T>
    std::optional<T> maybe(T value) {
        return coin() ? std::optional<T>(std::move(value)) : std::nullopt;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> list;
        for (auto n = random() % 3; n > 0; --n) list.push_back(text());
        return list;
    }
    void fill(forms::Text, std::string& v) { v = text(); }
    void fill(forms::OptText, std::optional<std::string>& v) { v = maybe(text()); }
    void fill(forms::F64, double& v) { v = number(); }
    void fill(forms::OptF64, std::optional<double>& v) { v = maybe(number()); }
    void fill(forms::Flag, bool& v) { v = coin(); }
    void fill(forms::OptFlag, std::optional<bool>& v) { v = maybe(coin()); }
    void fill(forms::U64, std::uint64_t& v) { v = random() * std::uint64_t{random()}; }
    void fill(forms::OptU64, std::optional<std::uint64_t>& v) { v = maybe(std::uint64_t{random()}); }
    void fill(forms::OptU32, std::optional<std::uint32_t>& v) { v = maybe(std::uint32_t(random())); }
    void fill(forms::OptU8, std::optional<std::uint8_t>& v) { v = maybe(std::uint8_t(random())); }
    void fill(forms::MemorySize, std::optional<std::uint64_t>& v) { v = maybe(std::uint64_t{random()}); }
    void fill(forms::I64, std::int64_t& v) { v = -static_cast<std::int64_t>(random()); }
    void fill(forms::OptI64, std::optional<std::int64_t>& v) { v = maybe(-static_cast<std::int64_t>(random())); }
    void fill(forms::Pair, Point& v) { v = {number(), number()}; }
    void fill(forms::OptPair, std::optional<Point>& v) { v = maybe(Point{number(), number()}); }
    void fill(forms::Pairs, std::vector<Point>& v) { v.assign(random() % 3, Point{number(), number()}); }
    void fill(forms::Texts, std::vector<std::string>& v) { v = texts(); }
    void fill(forms::OptTexts, std::optional<std::vector<std::string>>& v) { v = maybe(texts()); }
    void fill(forms::OptMap, std::optional<Object>& v) {
        Value object = Object{{text(), json(1)}};
        v = maybe(std::get<Object>(object.data));
    }
    void fill(forms::Json, Value& v) { v = json(0); }
    void fill(forms::Mode, DialogMode& v) { v = coin() ? DialogMode::Native : DialogMode::Scripted; }
    void fill(forms::Shots, ShotsPolicy& v) { v = ShotsPolicy(random() % 3); }
};

std::vector<Step> every_operation(Generator& generate) {
    std::vector<Step> all;
#define YAT_FIELD(name, form, expectation, presence, default_) generate.fill(forms::form{}, step.name);
#define YAT_STEP(index, wire, Alternative, evidence, fields) \
    {                                                        \
        steps::Alternative step{};                           \
        fields all.emplace_back(std::move(step));            \
    }
#include "yat/script_protocol/step/steps.def"
#undef YAT_STEP
#undef YAT_FIELD
    return all;
}

TEST(ScriptDocumentTest, EveryOperationReadsBackWithGeneratedValues) {
    Generator generate{std::mt19937(107)};
    for (int round = 0; round < 20; ++round) {
        const std::vector<Step> recorded = every_operation(generate);
        const std::string yaml = recording_to_yaml(recorded);
        std::vector<Object> entries;
        for (const auto& step : recorded) entries.push_back(flow_entry(ScriptStep{step, {}}));
        ASSERT_EQ(read_back(yaml), Value(flow_of(entries))) << yaml;

        // Only a step's first line starts "- " at column 0; ids and routes stand
        // on their own "id:" and "route:" lines.
        std::size_t step_lines = 0;
        std::size_t id_lines = 0;
        std::size_t ids = 0;
        std::istringstream lines(yaml);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("- ")) ++step_lines;
            if (line.starts_with("    id: ") || line.starts_with("    route: ")) ++id_lines;
        }
        for (const auto& entry : entries) {
            const auto& fields = entry.begin()->second;
            if (const auto* object = std::get_if<Object>(&fields.data))
                ids += object->count("id") + object->count("route");
        }
        EXPECT_EQ(step_lines, recorded.size());
        EXPECT_EQ(id_lines, ids);
    }
}

}  // namespace
