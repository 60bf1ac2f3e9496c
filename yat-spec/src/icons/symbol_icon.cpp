#include "yat/spec/symbol_icon.hpp"

#include <array>

namespace yat::spec {
namespace {

constexpr std::string_view folder =
    "M2 5a1 1 0 0 1 1-1h6l2 2h10a1 1 0 0 1 1 1v12a1 1 0 0 1-1 1H3a1 1 0 0 1-1-1zM4 8v10h16V8z";

// Magnifying glass with a mark inside its lens.
#define YAT_LENS(mark) "M10 3a7 7 0 1 0 0 14a7 7 0 1 0 0-14zm0 2a5 5 0 1 1 0 10a5 5 0 1 1 0-10z" mark "M14.5 15.9l1.4-1.4 6 6-1.4 1.4z"

constexpr std::array<std::string_view, SymbolIcon::count> paths = {
    // 0 plus, 1 minus
    "M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z",
    "M5 11h14v2H5z",
    // 2 waste bin with lid
    "M9 3h6v2h5v2H4V5h5zM6 8h12l-1 13H7zM8.2 10l.7 9h6.2l.7-9z",
    // 3 pencil
    "M14.5 4.5l5 5-11 11h-5v-5zM15.2 3.8l2.1-2.1a1 1 0 0 1 1.4 0l3.6 3.6a1 1 0 0 1 0 1.4l-2.1 2.1z",
    // 4 document with folded top-right corner
    "M5 2h9l5 5v15H5zM7 4v16h10V8h-4V4z",
    // 5 folder
    folder,
    // 6 floppy disk
    "M4 3h13l4 4v13a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1zM7 5v4h9V5zM7 13v6h10v-6z",
    // 7 printer
    "M7 3h10v4H7zM3 9h18v8h-3v4H6v-4H3zM8 14v5h8v-5z",
    // 8 circular arrow
    "M12 4a8 8 0 1 0 7.4 5h-2.2A6 6 0 1 1 12 6v3l4-4-4-4z",
    // 9 magnifying glass
    YAT_LENS(""),
    // 10 arrow up out of a tray
    "M12 2l5 5h-4v8h-2V7H7zM4 12h2v7h12v-7h2v9H4z",
    // 11 gear
    "M10.31 4.69L10.61 2.1L13.39 2.1L13.69 4.69L15.97 5.64L18.02 4.01L19.99 5.98L18.36 8.03L19.31 10.31"
    "L21.9 10.61L21.9 13.39L19.31 13.69L18.36 15.97L19.99 18.02L18.02 19.99L15.97 18.36L13.69 19.31"
    "L13.39 21.9L10.61 21.9L10.31 19.31L8.03 18.36L5.98 19.99L4.01 18.02L5.64 15.97L4.69 13.69"
    "L2.1 13.39L2.1 10.61L4.69 10.31L5.64 8.03L4.01 5.98L5.98 4.01L8.03 5.64zM12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6z",
    // 12 information sign in a filled circle
    "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zM11 6.5h2v2h-2zm0 3.5h2v7.5h-2z",
    // 13 five-pointed star
    "M12 2.5L14.35 9.26L21.51 9.41L15.8 13.74L17.88 20.59L12 16.5L6.12 20.59L8.2 13.74L2.49 9.41L9.65 9.26z",
    // 14 bookmark ribbon
    "M6 3h12v18l-6-4-6 4z",
    // 15..18 chevrons left, right, up, down
    "M15.4 4.6L8 12l7.4 7.4-1.4 1.4L5.2 12 14 3.2z",
    "M8.6 4.6L16 12l-7.4 7.4 1.4 1.4 8.8-8.8L10 3.2z",
    "M4.6 15.4L12 8l7.4 7.4 1.4-1.4L12 5.2 3.2 14z",
    "M4.6 8.6L12 16l7.4-7.4 1.4 1.4-8.8 8.8L3.2 10z",
    // 19 house
    "M12 3l9 8h-3v9h-5v-6h-2v6H6v-9H3z",
    // 20 sidebar
    "M2 4h20v16H2zM4 6v12h4V6zM10 6v12h10V6z",
    // 21 funnel
    "M3 4h18l-7 8v7l-4 2v-9z",
    // 22 sort
    "M6 3h2v13h3l-4 5-4-5h3zM12 5h9v2h-9zm0 5h7v2h-7zm0 5h5v2h-5z",
    // 23 three dots
    "M5 10a2 2 0 1 0 0 4a2 2 0 1 0 0-4zm7 0a2 2 0 1 0 0 4a2 2 0 1 0 0-4zm7 0a2 2 0 1 0 0 4a2 2 0 1 0 0-4z",
    // 24 play, 25 pause, 26 stop
    "M7 4l13 8-13 8z",
    "M6 4h4v16H6zm8 0h4v16h-4z",
    "M5 5h14v14H5z",
    // 27 camera
    "M2 7h5l2-3h6l2 3h5v13H2zM12 9a4.5 4.5 0 1 0 0 9a4.5 4.5 0 1 0 0-9zm0 2a2.5 2.5 0 1 1 0 5a2.5 2.5 0 1 1 0-5z",
    // 28 angle brackets
    "M8.6 6.6L3.2 12l5.4 5.4 1.4-1.4-4-4 4-4zM15.4 6.6l5.4 5.4-5.4 5.4-1.4-1.4 4-4-4-4z",
    // 29 sun
    "M12 7.5a4.5 4.5 0 1 0 0 9a4.5 4.5 0 1 0 0-9zM18.5 11L22 11L22 13L18.5 13zM17.3 15.89L19.78 18.36"
    "L18.36 19.78L15.89 17.3zM13 18.5L13 22L11 22L11 18.5zM8.11 17.3L5.64 19.78L4.22 18.36L6.7 15.89z"
    "M5.5 13L2 13L2 11L5.5 11zM6.7 8.11L4.22 5.64L5.64 4.22L8.11 6.7zM11 5.5L11 2L13 2L13 5.5z"
    "M15.89 6.7L18.36 4.22L19.78 5.64L17.3 8.11z",
    // 30 crescent moon
    "M15 3.5a9 9 0 1 0 5.5 12A7 7 0 0 1 15 3.5z",
    // 31 half-filled circle
    "M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18zm0 2a7 7 0 1 1 0 14z",
    // 32 zoom in, 33 zoom out, 34 actual size
    YAT_LENS("M9 7h2v2h2v2h-2v2H9v-2H7V9h2z"),
    YAT_LENS("M7 9h6v2H7z"),
    YAT_LENS("M9.5 7H11v6H9.5V8.7l-1 .5V7.8z"),
    // 35 undo, 36 redo
    "M9 4L3 9l6 5v-4h5a4 4 0 0 1 0 8h-3v2h3a6 6 0 0 0 0-12H9z",
    "M15 4l6 5-6 5v-4h-5a4 4 0 0 0 0 8h3v2h-3a6 6 0 0 1 0-12h5z",
    // 37 two stacked pages
    "M8 2h12v14h-2V4H8zM4 6h12v16H4zM6 8v12h8V8z",
    // 38 scissors
    "M6 3h1.6L12 9.6 16.4 3H18l-5.2 7.6 4 4.9h-1.6L12 11.6l-3.2 3.9H7.2l4-4.9z"
    "M8 15.5a3 3 0 1 0 0 6a3 3 0 1 0 0-6zm0 1.5a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z"
    "M16 15.5a3 3 0 1 0 0 6a3 3 0 1 0 0-6zm0 1.5a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z",
    // 39 clipboard
    "M9 2h6v3H9zM5 4h3v2h8V4h3v18H5zM7 8v12h10V8z",
    // 40 envelope
    "M2 5h20v14H2zM4 7.4V17h16V7.4L12 13zM5.5 7h13L12 11.5z",
    // 41 folder, the same as 5
    folder,
    // 42 document with a folded corner and lines of text
    "M5 2h9l5 5v15H5zM7 4v16h10V8h-4V4zM9 12h6v1.5H9zm0 3.5h6V17H9z",
    // 43 check mark, 44 cross
    "M9 16.2L4.8 12l-1.4 1.4L9 19 21 7l-1.4-1.4z",
    "M6.4 5L12 10.6 17.6 5 19 6.4 13.4 12 19 17.6 17.6 19 12 13.4 6.4 19 5 17.6 10.6 12 5 6.4z",
    // 45 warning triangle
    "M12 2L1 21h22zM11 9h2v6h-2zm0 8h2v2h-2z",
    // 46 square outline
    "M4 4h16v16H4zm2 2v12h12V6z",
    // 47 eye
    "M12 5C7 5 3 8.5 1.5 12 3 15.5 7 19 12 19s9-3.5 10.5-7C21 8.5 17 5 12 5z"
    "M12 7c-3.8 0-6.8 2.4-8.2 5 1.4 2.6 4.4 5 8.2 5s6.8-2.4 8.2-5C18.8 9.4 15.8 7 12 7z"
    "M12 8.5a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7z",
    // 48 ring, 49 filled circle
    "M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18zm0 2a7 7 0 1 1 0 14a7 7 0 1 1 0-14z",
    "M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18z",
    // 50 diagonal stroke
    "M5.4 4L20 18.6 18.6 20 4 5.4z",
    // 51 two overlapping squares (the back one hidden behind the front), 52 two squares on a diagonal
    "M3 3h12v6H9v6H3zM5 5v8h4V9h4V5zM9 9h12v12H9zm2 2v8h8v-8z",
    "M3 3h8v8H3zm10 10h8v8h-8z",
    // 53 has no path
    "",
    // 54 target
    "M12 5a7 7 0 1 0 0 14a7 7 0 1 0 0-14zm0 1.6a5.4 5.4 0 1 1 0 10.8a5.4 5.4 0 1 1 0-10.8z"
    "M12 10a2 2 0 1 0 0 4a2 2 0 1 0 0-4zM11.2 1h1.6v4h-1.6zm0 18h1.6v4h-1.6zM1 11.2h4v1.6H1zm18 0h4v1.6h-4z",
};

#undef YAT_LENS

}  // namespace

std::optional<std::string_view> SymbolIcon::path(std::uint8_t index) noexcept {
    if (index >= count || paths[index].empty()) return std::nullopt;
    return paths[index];
}

std::optional<std::string> SymbolIcon::to_svg(std::uint8_t index) {
    const std::optional<std::string_view> d = path(index);
    if (!d) return std::nullopt;
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill-rule="evenodd" d=")";
    svg += *d;
    svg += R"("/></svg>)";
    return svg;
}

}  // namespace yat::spec
