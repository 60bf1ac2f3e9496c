// Vector icon text: the head of each record, colours, and path data into figures and geometries.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "drawing/vector_icon.hpp"
#include "surfaces_support.hpp"

namespace {

using yat::xaml::IconFigure;
using yat::xaml::IconPoint;
using yat::xaml::parse_vector_icon;
using yat::xaml::VectorIcon;

TEST(DrawingIcon, ATwoRecordIconReadsInTextOrder) {
    VectorIcon icon = parse_vector_icon(
        "V 24 24\n"
        "P #FF000000 0 none 0\tM 4 4 L 20 4 L 20 20 L 4 20 Z\n"
        "P none 1 #FFFF0000 2 Round Round\tM 2 2 L 22 22");
    EXPECT_TRUE(icon.usable());
    EXPECT_EQ(icon.width, 24);
    EXPECT_EQ(icon.height, 24);
    using yat::xaml::VectorIconPath;
    // The fields stand in the order path data, fill, even-odd, stroke colour, stroke width, cap,
    // join. In the second record the fill none becomes 0, rule 1 becomes true, and Round Round
    // fills cap and join; the first record stops after its width, so both are empty strings.
    const std::vector<VectorIconPath> expected = {
        {"M 4 4 L 20 4 L 20 20 L 4 20 Z", 0xFF000000, false, 0, 0, "", ""},
        {"M 2 2 L 22 22", 0, true, 0xFFFF0000, 2, "Round", "Round"},
    };
    EXPECT_EQ(icon.paths, expected);
}

// An icon is usable when width and height are both finite and above zero and at least one record
// was accepted. The parser reports what it read even when the icon is unusable.
TEST(DrawingIcon, TheViewSizeAndWhichRecordsCount) {
    const std::string path = "P #FF000000 0 none 0\tM0 0 L1 1\n";
    struct Case {
        std::string text;
        double width, height;
        std::size_t paths;
        bool usable;
        const char* what;
    };
    // A size field that a V line does not supply keeps its former value, at first 0. So V 24 alone
    // gives 24 by 0, while V 10 20 followed by V 30 gives 30 by 20.
    const Case cases[] = {
        {"V 24\n" + path, 24, 0, 1, false, "one number: no height"},
        {path, 0, 0, 1, false, "no V line"},
        {"V 24 24\n", 24, 24, 0, false, "no path"},
        {"V 10 20\nV 30\n" + path, 30, 20, 1, true, "the last V wins field by field"},
        {"V24 12.5\n" + path, 24, 12.5, 1, true, "no blank after V; a fraction without a locale"},
        {"V 24 24\r\n" + path, 24, 24, 1, true, "a CR after the size is white space"},
        {"V 24 24\nP #FF000000 0 none\tM0 0 L1 1\n", 24, 24, 0, false, "the head stops before the width"},
        {"V 24 24\nP #FF000000 0 none 0 M0 0 L1 1\n", 24, 24, 0, false, "a P line without a TAB"},
        {"V 24 24\nP #FF000000 x none 0\tM0 0\n", 24, 24, 0, false, "a fill rule that is no number"},
        {"V 24 24\n\n# P note\n p\n" + path, 24, 24, 1, true, "empty and other lines are skipped"},
        {"V inf 24\n" + path, std::numeric_limits<double>::infinity(), 24, 1, false, "an infinite size is unusable"},
        {"V -4 24\n" + path, -4, 24, 1, false, "a negative size is unusable"},
    };
    for (const Case& c : cases) {
        VectorIcon icon = parse_vector_icon(c.text.c_str());
        EXPECT_EQ(icon.width, c.width) << c.what;
        EXPECT_EQ(icon.height, c.height) << c.what;
        EXPECT_EQ(icon.paths.size(), c.paths) << c.what;
        EXPECT_EQ(icon.usable(), c.usable) << c.what;
    }
    // Null text reads as an icon without records, so a caller can test usable() without checking
    // the pointer first.
    EXPECT_FALSE(parse_vector_icon(nullptr).usable());
    EXPECT_TRUE(parse_vector_icon(nullptr).paths.empty());
}

TEST(DrawingIcon, ColourTokens) {
    struct Case {
        const char* token;
        std::uint32_t argb;
    };
    // A colour is read from a token of exactly nine characters that starts with a hash; the other
    // tokens here give 0. That value is ambiguous, since none, a token of the wrong length and the
    // valid #00000000 all yield it. In #FFGG0000 the two digits read land in the lowest byte, so
    // the result is blue with alpha 0.
    const Case cases[] = {
        {"#FF112233", 0xFF112233}, {"#80aBcDeF", 0x80ABCDEF},
        {"#FF11223", 0},           // a hash and seven digits
        {"#FFGG0000", 0xFF},       // reading stops at the first non-hex digit
        {"#00000000", 0},          {"#112233", 0}, {"#123", 0}, {"none", 0},
        {"FF1122334", 0},          // nine characters without the hash
        {"#FF1122334", 0},         // ten
    };
    for (const Case& c : cases) EXPECT_EQ(yat::xaml::parse_icon_colour(c.token), c.argb) << c.token;
}

TEST(DrawingIcon, TheHeadKeepsTheReadersFieldWidths) {
    // Wraps one head in a valid size line and short path data, so an empty result means that the
    // head was refused.
    auto only = [](const std::string& head) {
        VectorIcon icon = parse_vector_icon(("V 24 24\n" + head + "\tM0 0").c_str());
        return icon.paths;
    };
    // A fill token of 32 characters: its last character is read as the fill rule.
    EXPECT_TRUE(only("P #FF112233" + std::string(23, 'A') + " 0 none 1").empty());
    // One whose 32nd character is a digit makes a line of shifted fields that is accepted.
    auto shifted = only("P " + std::string(31, 'x') + "1 none 2");
    // The 31 x characters fill the colour token, the 1 after them is read as the rule, none as the
    // stroke and 2 as the width.
    ASSERT_EQ(shifted.size(), 1u);
    EXPECT_TRUE(shifted[0].even_odd);
    EXPECT_EQ(shifted[0].stroke_width, 2);
    // Cap and join are cut at 15 characters; the rest of the cap becomes the join.
    auto cut = only("P none 0 #FF000000 1.5 RoundRoundRoundR Bevel");
    ASSERT_EQ(cut.size(), 1u);
    // The cap has 16 characters: 15 are kept, the remaining R is taken as the join, and Bevel is
    // left over without making the line fail.
    EXPECT_EQ(cut[0].cap, "RoundRoundRound");
    EXPECT_EQ(cut[0].join, "R");
    // Signs and exponents as the C reader takes them; any non-zero rule is even-odd.
    auto signs = only("P none -3 #FF000000 +2.5e-1 Square");
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_TRUE(signs[0].even_odd);
    EXPECT_EQ(signs[0].stroke_width, 0.25);
    EXPECT_EQ(signs[0].cap, "Square");
    EXPECT_EQ(signs[0].join, "");
}

struct FigureShape {
    IconPoint start;
    bool closed;
    std::size_t segments;
};

TEST(DrawingIcon, PathDataIntoFigures) {
    struct Case {
        const char* data;
        bool valid;
        std::vector<FigureShape> figures;
    };
    // Numbers need no separator where a sign starts the next one: M1e1-2 reads as 10 and -2.
    // Blanks and commas separate, but a TAB or CR makes the data invalid. Upper-case M, L and C
    // and either case of Z are accepted; the other command letters tried here reject the whole
    // text, as does text that yields no figure.
    const Case cases[] = {
        {"M0,0 L10,0 L10,10 Z", true, {{{0, 0}, true, 2}}},
        {"M 0 0 L 5 5 Z L 9 9", true, {{{0, 0}, true, 2}}},  // Z keeps the figure current
        {"M1e1-2", true, {{{10, -2}, false, 0}}},
        {"M10-5 L.5.5", true, {{{10, -5}, false, 1}}},
        {"M1,,2 ,L 3", true, {{{1, 2}, false, 1}}},           // a missing number is 0
        {"M 1", true, {{{1, 0}, false, 0}}},
        {"Z M1 2", true, {{{1, 2}, false, 0}}},               // a Z before any M does nothing
        {"M0 0 C1 2 3 4 5 6 M7 8 z", true, {{{0, 0}, false, 1}, {{7, 8}, true, 0}}},
        {"M1e 2", false, {}},                                 // "e" without digits is a command
        {"L 1 1", false, {}},
        {"C 1 1 2 2 3 3", false, {}},
        {"M0 0 l1 1", false, {}},
        {"m0 0", false, {}},
        {"M0 0 H5", false, {}},
        {"M0 0 Q1 1 2 2", false, {}},
        {"M0 0\tL1 1", false, {}},
        {"M0 0 L1 1\r", false, {}},                           // a CR LF file's data
        {"", false, {}},
        {"Z z", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        auto figures = yat::xaml::parse_icon_path_data(c.data);
        // Validity is asserted first because the optional holds no figures for rejected data. A
        // failed ASSERT leaves the whole test, so later cases are then not run.
        ASSERT_EQ(figures.has_value(), c.valid);
        if (!figures) continue;
        ASSERT_EQ(figures->size(), c.figures.size());
        for (std::size_t i = 0; i < figures->size(); ++i) {
            EXPECT_EQ((*figures)[i].start, c.figures[i].start) << "figure " << i;
            EXPECT_EQ((*figures)[i].closed, c.figures[i].closed) << "figure " << i;
            EXPECT_EQ((*figures)[i].segments.size(), c.figures[i].segments) << "figure " << i;
        }
    }
    auto curve = yat::xaml::parse_icon_path_data("M0 0 C1 2 3 4 5 6");
    ASSERT_TRUE(curve);
    // A cubic segment stores its two control points first and its end point last, in the order of
    // the text.
    const auto& s = curve->front().segments.front();
    EXPECT_TRUE(s.cubic);
    EXPECT_EQ(s.points[0], (IconPoint{1, 2}));
    EXPECT_EQ(s.points[1], (IconPoint{3, 4}));
    EXPECT_EQ(s.points[2], (IconPoint{5, 6}));
}

TEST(DrawingIcon, ARecordBuildsItsPathGeometry) {
    using namespace surfaces_tests;
    run([] {
        // The C comes after Z, so it extends the closed figure instead of opening another: one
        // figure is expected, with two lines and a curve, and it stays closed.
        VectorIcon icon = parse_vector_icon("V 10 10\nP #FF112233 1 none 0\tM0,0 L10,0 L10,10 Z C1 2 3 4 5 6");
        ASSERT_EQ(icon.paths.size(), 1u);
        EXPECT_EQ(icon.paths[0].fill, 0xFF112233u);
        media::PathGeometry geometry = yat::xaml::build_path_geometry(icon.paths[0]);
        ASSERT_TRUE(geometry);
        EXPECT_EQ(geometry.FillRule(), media::FillRule::EvenOdd);
        ASSERT_EQ(geometry.Figures().Size(), 1u);
        media::PathFigure figure = geometry.Figures().GetAt(0);
        EXPECT_EQ(figure.StartPoint(), (::xaml::Windows::Foundation::Point{0, 0}));
        EXPECT_TRUE(figure.IsClosed());
        EXPECT_TRUE(figure.IsFilled());
        ASSERT_EQ(figure.Segments().Size(), 3u);
        EXPECT_EQ(figure.Segments().GetAt(0).as<media::LineSegment>().Point(), (::xaml::Windows::Foundation::Point{10, 0}));
        EXPECT_EQ(figure.Segments().GetAt(1).as<media::LineSegment>().Point(), (::xaml::Windows::Foundation::Point{10, 10}));
        auto curve = figure.Segments().GetAt(2).as<media::BezierSegment>();
        EXPECT_EQ(curve.Point1(), (::xaml::Windows::Foundation::Point{1, 2}));
        EXPECT_EQ(curve.Point2(), (::xaml::Windows::Foundation::Point{3, 4}));
        EXPECT_EQ(curve.Point3(), (::xaml::Windows::Foundation::Point{5, 6}));

        yat::xaml::VectorIconPath nonzero{"M0 0 L1 1", 0xFF000000, false, 0, 0, "", ""};
        media::PathGeometry plain = yat::xaml::build_path_geometry(nonzero);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain.FillRule(), media::FillRule::Nonzero);
        EXPECT_FALSE(plain.Figures().GetAt(0).IsClosed());

        // Data that cannot be parsed gives a null geometry, so callers must test the result before
        // using it. Here L has no figure to extend, and the empty text starts none.
        EXPECT_FALSE(yat::xaml::build_path_geometry({"L1 1", 0xFF000000, false, 0, 0, "", ""}));
        EXPECT_FALSE(yat::xaml::build_path_geometry({"", 0xFF000000, false, 0, 0, "", ""}));
    });
}

}  // namespace
