// Writes the planner's illustrations as vector icons ("{name}.xamlgeom" in the
// folder given, beside the symbols): "hills", the header card's picture,
// 105 x 64, a pale sun over three rows of hills whose shades read on the card's
// violet in either theme (the card keeps its colour in both). The sky is left
// clear for the card to show through. A vector, not a bitmap: the platform
// draws it at the window's scale, so at 2x its edges are as sharp as the text
// beside it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kWidth = 105, kHeight = 64;

// One filled, nonzero path in the colour given (AARRGGBB), no stroke.
std::string path_record(const char* colour, const std::string& data) {
    return std::string("P #") + colour + " 0 #00000000 0\t" + data + "\n";
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string point(double x, double y) { return number(x) + "," + number(y); }

// A circle as four cubic quarters (the data knows M, L, C and Z only).
std::string circle(double cx, double cy, double r) {
    const double k = 0.5522847498 * r;  // the quarter's control distance
    return "M " + point(cx + r, cy) + " C " + point(cx + r, cy + k) + " " + point(cx + k, cy + r) + " " +
           point(cx, cy + r) + " C " + point(cx - k, cy + r) + " " + point(cx - r, cy + k) + " " + point(cx - r, cy) +
           " C " + point(cx - r, cy - k) + " " + point(cx - k, cy - r) + " " + point(cx, cy - r) + " C " +
           point(cx + k, cy - r) + " " + point(cx + r, cy - k) + " " + point(cx + r, cy) + " Z";
}

// A hill's outline from the left edge to the right one, closed along the bottom.
std::string hill(double left_y, double c1x, double c1y, double c2x, double c2y, double right_y) {
    return "M " + point(0, kHeight) + " L " + point(0, left_y) + " C " + point(c1x, c1y) + " " + point(c2x, c2y) +
           " " + point(kWidth, right_y) + " L " + point(kWidth, kHeight) + " Z";
}

std::string hills() {
    std::string icon = "V " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
    icon += path_record("FFF4D58A", circle(75, 17, 9));
    icon += path_record("FF7D6BA6", hill(38, 28, 14, 60, 30, 34));
    icon += path_record("FFA493CB", hill(50, 34, 30, 70, 52, 30));
    icon += path_record("FFD8CCEE", hill(58, 40, 44, 74, 62, 48));
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    const std::filesystem::path file = folder / "hills.xamlgeom";
    std::ofstream out(file, std::ios::binary);
    out << hills();
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}
