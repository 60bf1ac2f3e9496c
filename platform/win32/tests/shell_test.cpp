/*
 * Drives the Win32 icon, jump list and taskbar calls on a Linux host and checks what they leave
 * behind through icon_images, jump_list, taskbar_button and shell_calls. The icon tests write .ico
 * files into a temporary folder, load them with LoadImageW and compare the images the handle
 * holds, the loaded one first. FolderWatch adds the other side of that path, whether a load
 * touched the file at all. The jump list and taskbar records outlive a single COM object, so those
 * tests clear them first, and a failure is armed with fail_next just before the call meant to
 * fail.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/shell.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::platform::win32 {
namespace {

namespace gfx = yat::platform::gfx;

// An icon file of one image of each size, each filled with its colour.
std::u16string write_icon_file(const yat::testing::TempDir& folder, std::vector<std::pair<int, std::uint32_t>> sizes) {
    // The reference taken from emplace_back holds only until the next one, which may move the
    // surfaces, so an image is painted within its own turn of the loop.
    std::vector<gfx::Surface> images;
    for (auto [size, argb] : sizes) {
        gfx::Surface& image = images.emplace_back(size, size);
        gfx::Painter(image).fill_rectangle({0, 0, double(size), double(size)}, gfx::Color::from_argb(argb));
    }
    auto bytes = gfx::encode_ico(images);
    EXPECT_TRUE(bytes.has_value());
    // The name is fixed, so a second call with the same folder replaces the first file.
    const std::string path = folder.str() + "/app.ico";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                static_cast<std::streamsize>(bytes->size()));
    // Widens byte by byte, which gives the right UTF-16 path only while the folder's path is
    // ASCII.
    return std::u16string(path.begin(), path.end());
}

// An icon file gives the image of the size asked, else the smallest larger one
// scaled, else the largest; the icon keeps the file's other images.
TEST(Win32Shell, AnIconFileLoadsAtTheSizeAskedAndKeepsItsOtherSizes) {
    yat::testing::TempDir folder("yat-shell");
    // Red is half transparent on purpose: the pixels must come back as 0x80FF0000, so a loader
    // that dropped the alpha or left the colour premultiplied (0x80800000) fails the comparison.
    constexpr std::uint32_t red = 0x80FF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    const std::u16string file = write_icon_file(folder, {{16, red}, {32, green}, {48, blue}});
    struct Case {
        int width, height;
        UINT flags;
        // The side and colour expected of the icon's first image; the colour tells which of the
        // file's images it was made from.
        int side;
        std::uint32_t colour;
    };
    // 24 has no image of its own, so the 32 px green one is scaled down to it; 64 is larger than
    // anything in the file, so the 48 px blue one is scaled up.
    const Case cases[] = {
        {16, 16, 0, 16, red},
        {0, 0, LR_DEFAULTSIZE, 32, green},  // the system's icon size
        {0, 0, 0, 16, red},                 // the file's first image
        {24, 24, 0, 24, green},
        {64, 64, 0, 64, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " flags " << c.flags);
        auto icon = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, c.width, c.height,
                                                  LR_LOADFROMFILE | c.flags));
        ASSERT_NE(icon, nullptr);
        const std::vector<IconPixels> images = icon_images(icon);
        ASSERT_FALSE(images.empty());
        EXPECT_EQ(images[0].width, c.side);
        EXPECT_EQ(images[0].height, c.side);
        // An image of one colour keeps that colour when scaled, so even the scaled cases can be
        // compared pixel for pixel.
        EXPECT_EQ(images[0].pixels, std::vector<std::uint32_t>(std::size_t(c.side) * c.side, c.colour));
        std::vector<int> sides;
        for (const IconPixels& image : images) sides.push_back(image.width);
        // The loaded side comes first, then the file's other sides in file order. Asking for 32
        // gives 32, 16, 48; asking for 24 gives 24, 16, 32, 48, since the 32 px image it was
        // scaled from is kept too.
        std::vector<int> expected{c.side};
        for (int side : {16, 32, 48})
            if (side != c.side) expected.push_back(side);
        EXPECT_EQ(sides, expected);
        DestroyIcon(icon);
    }

    const std::string text = folder.str() + "/text.ico";
    // Four bytes of text are shorter than the six-byte header of an icon file, so the file can be
    // opened but holds no directory.
    std::ofstream(text) << "icon";
    EXPECT_EQ(LoadImageW(nullptr, std::u16string(text.begin(), text.end()).c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE),
              nullptr);
    // The last error is read straight after the failed load, before another call can replace it. A
    // file without an icon and a file that is not there must give different codes.
    EXPECT_EQ(GetLastError(), 13u) << "no icon in the file";
    EXPECT_EQ(LoadImageW(nullptr, (file + u".missing").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), 2u);
}

// An icon file written byte by byte: one 32-bit bitmap of each side in
// `sides`, and a directory of `count` entries naming them in turn, so entries
// past the images name the same bytes again.
std::string write_raw_icon_file(const yat::testing::TempDir& folder, const std::vector<int>& sides, std::size_t count) {
    std::vector<std::vector<std::uint8_t>> bitmaps;
    for (int side : sides) {
        // Mask rows hold one bit a pixel, rounded up to four bytes: 16 pixels take 4 bytes, 48
        // take 8.
        const std::size_t mask_row = (static_cast<std::size_t>(side) + 31) / 32 * 4;
        // Room for the 40-byte header, the colour words and the mask, 40 + 1024 + 64 = 1128 bytes
        // at side 16. The 0xFF fill makes the pixels opaque white without a loop.
        std::vector<std::uint8_t> b(40 + static_cast<std::size_t>(side) * side * 4 + mask_row * side, 0xFF);
        const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        // The fill also covered the header, so it is zeroed before its fields are set; those not
        // written below, such as the compression, then read as zero.
        std::fill_n(b.begin(), 40, 0);
        put(0, 40, 4);
        put(4, static_cast<std::uint32_t>(side), 4);
        put(8, static_cast<std::uint32_t>(side * 2), 4);
        put(12, 1, 2);
        put(14, 32, 2);
        bitmaps.push_back(std::move(b));
    }
    // The count is a 16-bit field, low byte first: 1000 is written as E8 03. That makes 65535 the
    // largest count a caller can pass.
    std::vector<std::uint8_t> bytes{0, 0, 1, 0, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
    std::size_t offset = 6 + count * 16;
    std::vector<std::size_t> offsets;
    // std::exchange hands back the old offset while moving it past the bitmap. Sides 32, 32, 32,
    // 48 with four entries start at 6 + 64 = 70, then 4334, 8598 and 12862.
    for (const auto& b : bitmaps) offsets.push_back(std::exchange(offset, offset + b.size()));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t which = i % bitmaps.size();
        const std::uint32_t size = static_cast<std::uint32_t>(bitmaps[which].size());
        const std::uint32_t at = static_cast<std::uint32_t>(offsets[which]);
        // The width and height bytes stay 0, which the format reads as 256, so the real side can
        // be learnt only from the bitmap's own header.
        const std::uint8_t entry[16] = {0, 0, 0, 0, 1, 0, 32, 0,
                                        static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                                        static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24),
                                        static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at >> 8),
                                        static_cast<std::uint8_t>(at >> 16), static_cast<std::uint8_t>(at >> 24)};
        bytes.insert(bytes.end(), entry, entry + 16);
    }
    for (const auto& b : bitmaps) bytes.insert(bytes.end(), b.begin(), b.end());
    // Both counts are in the name, so files with different counts can stand side by side in one
    // folder; a call with the same two counts overwrites the earlier file.
    const std::string path = folder.str() + "/raw-" + std::to_string(sides.size()) + "-" + std::to_string(count) + ".ico";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Asks for 16 px, which is why 16 leads the expected sides in the test below even when the file
// has no such image.
HICON load_icon(const std::string& path) {
    return static_cast<HICON>(
        LoadImageW(nullptr, std::u16string(path.begin(), path.end()).c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
}

// An icon file is what another program, or a person, leaves beside the
// planner: it is decoded only as far as windows ask (16, 32 and 48 px and the
// largest up to 256), each size once however many entries name it, and only a
// regular file of a bounded size is read at all.
TEST(Win32Shell, AnIconFileIsReadOnlyAsFarAsWindowsAsk) {
    yat::testing::TempDir folder("yat-shell");
    struct Row {
        const char* name;
        std::vector<int> sides;
        std::size_t count;
        std::vector<int> kept;  // the sides the icon keeps, the one asked for (16) first
    };
    // In the first row 256 is the only source, so it is scaled to 16 and kept once despite 1000
    // entries. In the third, 20 is no size a window asks for and 512 is past the limit, leaving 64
    // as the largest. In the last, 16 is scaled from 32.
    const Row rows[] = {
        {"entries naming the same bytes", {256}, 1000, {16, 256}},
        {"the largest count of entries", {16}, 65535, {16}},
        {"sizes no window asks for past the largest up to 256", {16, 20, 32, 48, 64, 512}, 6, {16, 32, 48, 64}},
        {"repeated sizes", {32, 32, 32, 48}, 4, {16, 32, 48}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HICON icon = load_icon(write_raw_icon_file(folder, row.sides, row.count));
        ASSERT_NE(icon, nullptr);
        std::vector<int> kept;
        for (const IconPixels& image : icon_images(icon)) kept.push_back(image.width);
        EXPECT_EQ(kept, row.kept);
        DestroyIcon(icon);
    }

    const std::string fifo = folder.str() + "/fifo.ico";
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test instead
    // of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = folder.str() + "/large.ico";
    {
        const std::string icon = write_raw_icon_file(folder, {16}, 1);
        std::ifstream in(icon, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The zero padding goes after a complete icon, so the content would still load and the
        // size is the one reason left to refuse it.
        bytes.resize(5 * 1024 * 1024);
        std::ofstream(large, std::ios::binary) << bytes;
    }
    // A pipe, a device that never ends, a folder and a file past the size limit: the first three
    // are not regular files, the last is one.
    for (const std::string& path : {fifo, std::string("/dev/zero"), folder.str(), large}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(load_icon(path), nullptr);
    }
}

// What the process did with the files of a folder since the last look, as
// inotify tells it: the names opened, and those read.
class FolderWatch {
public:
    // The folder is watched rather than the file, so events carry a name and the watch survives
    // another file being renamed into place. Non-blocking reads let take() stop at an empty queue
    // instead of waiting.
    explicit FolderWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    ~FolderWatch() { ::close(fd_); }
    // A copy would close the same descriptor twice.
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The kernel may merge identical events that follow one another, so the read count shows
    // whether there were reads, not how many.
    struct Seen {
        int opened = 0;
        int read = 0;
    };
    // The kernel queues an event within the call that caused it, so what a
    // call returned from did is here already.
    Seen take(const std::string& name) {
        Seen seen;
        // Events are read in place through a pointer into the buffer, so it needs their alignment.
        alignas(inotify_event) char buffer[4096];
        // Reads until the queue is empty, which also discards events about other names, so the
        // next call counts only what happens after this one.
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event about the folder itself has no name and a length of 0. Names are padded
                // with null bytes, and the comparison stops at the first.
                if (e->len > 0 && name == e->name) {
                    seen.opened += (e->mask & IN_OPEN) != 0;
                    seen.read += (e->mask & IN_ACCESS) != 0;
                }
                // Events vary in size; the length includes the name's padding, so this lands on
                // the start of the next one.
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        return seen;
    }

private:
    int fd_;
};

// A window's big and small icon are loaded from one file in turn, and each
// later window's again: the file is opened and read once for them all, and
// again once it is another file or changed.
TEST(Win32Shell, AnIconFileIsReadOnceForEverySizeLoadedFromIt) {
    yat::testing::TempDir folder("yat-shell");
    const std::string path = folder.str() + "/app.ico";
    const auto write = [&](const std::vector<int>& sides) {
        // The new file is written under another name and then renamed over the old, so app.ico is
        // never seen half written and the writing itself counts as no open of it.
        ASSERT_EQ(::rename(write_raw_icon_file(folder, sides, sides.size()).c_str(), path.c_str()), 0);
    };
    write({16, 32, 48});
    FolderWatch watch(folder.str());
    watch.take("app.ico");
    struct Row {
        const char* name;
        std::function<void()> before;
        int side;  // the size asked for
        bool read;
        std::vector<int> kept;  // the icon's sides, its own first
    };
    // The rows run in order and lean on one another: a row that expects no read needs the file
    // read by an earlier one, and the image kept for 16 after the time change comes from the row
    // before it.
    const Row rows[] = {
        {"the first load", [] {}, 32, true, {32, 16, 48}},
        {"the small icon after the big", [] {}, 16, false, {16, 32, 48}},
        {"the next window's big icon", [] {}, 32, false, {32, 16, 48}},
        {"another file put in its place", [&] { write({16, 64}); }, 16, true, {16, 64}},
        {"the same file, changed where it is",
         [&] {
             // Its bytes stay; what tells a change is its time.
             const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
             // The access time is left alone and the modification time is put ten seconds ahead,
             // so it differs from the old one even if the file was written within this same
             // second.
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
         },
         64, true, {64, 16}},
        {"that one again", [] {}, 16, false, {16, 64}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        // Drained after the row's change and before the load, so only the load's own opens and
        // reads are counted below.
        watch.take("app.ico");
        auto icon = static_cast<HICON>(LoadImageW(nullptr, std::u16string(path.begin(), path.end()).c_str(),
                                                  IMAGE_ICON, row.side, row.side, LR_LOADFROMFILE));
        ASSERT_NE(icon, nullptr);
        const FolderWatch::Seen seen = watch.take("app.ico");
        // A repeated load must not even open the file. Looking at its time with a stat raises
        // neither event, so that remains possible.
        EXPECT_EQ(seen.opened, row.read ? 1 : 0);
        if (row.read) {
            EXPECT_GT(seen.read, 0);
        } else {
            EXPECT_EQ(seen.read, 0);
        }
        std::vector<int> kept;
        for (const IconPixels& image : icon_images(icon)) kept.push_back(image.width);
        EXPECT_EQ(kept, row.kept);
        DestroyIcon(icon);
    }
}

// An image in the old form: colour words whose alpha is all zero, and a 1-bit
// mask saying what is transparent, each mask row padded to whole 32-bit words.
// The mask clears the pixels where `clear` holds.
struct MaskedImage {
    int side;
    bool (*clear)(int x, int y);
    // Varies with the position, so a shifted or flipped image shows: x = 1, y = 2 gives 0x801209.
    // At 47, the largest coordinate used, 47 * 9 = 423 spills into the next colour byte but not
    // into the top one, so the alpha stays zero.
    std::uint32_t colour(int x, int y) const { return 0x800000u | std::uint32_t(y * 9) << 8 | std::uint32_t(x * 9); }
};

void append_little(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::u16string write_masked_icon_file(const yat::testing::TempDir& folder, const std::vector<MaskedImage>& images) {
    std::vector<std::uint8_t> bytes;
    auto put = [&](std::uint32_t value, int size) { append_little(bytes, value, size); };
    put(0, 2);
    put(1, 2);  // an icon
    put(static_cast<std::uint32_t>(images.size()), 2);
    // The bitmaps are built before the directory, whose entries need their sizes and offsets.
    std::vector<std::vector<std::uint8_t>> bitmaps;
    for (const MaskedImage& image : images) {
        // The reference and the lambda over it are used up before the next emplace_back, which may
        // move the vectors.
        std::vector<std::uint8_t>& b = bitmaps.emplace_back();
        auto add = [&](std::uint32_t value, int size) { append_little(b, value, size); };
        // BITMAPINFOHEADER: its height counts the colour rows and the mask's.
        add(40, 4);
        add(static_cast<std::uint32_t>(image.side), 4);
        add(static_cast<std::uint32_t>(image.side * 2), 4);
        add(1, 2);
        add(32, 2);
        // Six zero words fill the header from the 16 bytes written so far to its 40.
        for (int i = 0; i < 6; ++i) add(0, 4);
        for (int y = image.side - 1; y >= 0; --y)  // bottom-up
            for (int x = 0; x < image.side; ++x) add(image.colour(x, y), 4);
        const int mask_row = (image.side + 31) / 32 * 4;
        for (int y = image.side - 1; y >= 0; --y) {
            // A fresh zeroed row leaves the padding bits clear.
            std::vector<std::uint8_t> row(static_cast<std::size_t>(mask_row), 0);
            // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
            for (int x = 0; x < image.side; ++x)
                if (image.clear(x, y)) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            b.insert(b.end(), row.begin(), row.end());
        }
    }
    // The first bitmap follows the header and the directory. Three images of sides 16, 48 and 32
    // start at 54, 54 + 1128 = 1182 and 1182 + 9640 = 10822.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        put(static_cast<std::uint32_t>(images[i].side), 1);
        put(static_cast<std::uint32_t>(images[i].side), 1);
        put(0, 2);
        put(1, 2);
        put(32, 2);
        put(static_cast<std::uint32_t>(bitmaps[i].size()), 4);
        put(offset, 4);
        offset += static_cast<std::uint32_t>(bitmaps[i].size());
    }
    for (const std::vector<std::uint8_t>& b : bitmaps) bytes.insert(bytes.end(), b.begin(), b.end());
    const std::string path = folder.str() + "/masked.ico";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return std::u16string(path.begin(), path.end());
}

// An icon of the old form takes its transparency from its mask, row by row:
// at sides whose mask rows are padded (16 and 48 pixels) and one whose are not
// (32), each a size windows ask for, so the file's reader keeps it.
TEST(Win32Shell, AnIconWithoutAlphaIsTransparentWhereItsMaskSays) {
    yat::testing::TempDir folder("yat-shell");
    // The patterns depend on both x and y, so a mask read upside down or with the wrong row length
    // clears other pixels. The lambdas capture nothing, as a plain function pointer requires.
    const std::vector<MaskedImage> images{
        {16, [](int x, int y) { return (x + 2 * y) % 5 == 0; }},
        {48, [](int x, int y) { return x > y; }},
        {32, [](int x, int y) { return (x ^ y) % 3 == 0; }},
    };
    const std::u16string file = write_masked_icon_file(folder, images);
    for (const MaskedImage& image : images) {
        SCOPED_TRACE(image.side);
        auto icon = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, image.side, image.side, LR_LOADFROMFILE));
        ASSERT_NE(icon, nullptr);
        const std::vector<IconPixels> loaded = icon_images(icon);
        ASSERT_FALSE(loaded.empty());
        // The sides are asserted before the loop because it indexes the pixels by them.
        ASSERT_EQ(loaded[0].width, image.side);
        ASSERT_EQ(loaded[0].height, image.side);
        for (int y = 0; y < image.side; ++y)
            for (int x = 0; x < image.side; ++x) {
                // A masked pixel must be zero in its colour as well; the others become opaque
                // although the file gives them an alpha of 0.
                const std::uint32_t expected = image.clear(x, y) ? 0u : 0xFF000000u | image.colour(x, y);
                ASSERT_EQ(loaded[0].pixels[static_cast<std::size_t>(y) * image.side + x], expected)
                    << "at " << x << ", " << y;
            }
        DestroyIcon(icon);
    }
}

// The caller owns the reference returned and must Release it. T has to be the interface that iid
// names, since the pointer is cast unchecked.
template <class T>
T* create(const GUID& clsid, const GUID& iid) {
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &out), S_OK);
    return static_cast<T*>(out);
}

struct Task {
    const char16_t* title;
    const char16_t* url;
};

// The jump list as the shim writes it: a link per task, its title in the link's
// property store, all committed at once. Answers the result of AddUserTasks.
HRESULT write_jump_list(const std::vector<Task>& tasks) {
    auto* list = create<ICustomDestinationList>(CLSID_DestinationList, IID_ICustomDestinationList);
    // The id is set before the list is begun, because it says whose list is being written.
    EXPECT_EQ(list->SetAppID(u"Tavrin.App"), S_OK);
    UINT slots = 0;
    IObjectArray* removed = nullptr;
    EXPECT_EQ(list->BeginList(&slots, IID_IObjectArray, reinterpret_cast<void**>(&removed)), S_OK);
    // The list of removed items is not looked at, but it comes with a reference that has to be
    // given back.
    removed->Release();
    auto* collection = create<IObjectCollection>(CLSID_EnumerableObjectCollection, IID_IObjectCollection);
    for (const Task& task : tasks) {
        auto* link = create<IShellLinkW>(CLSID_ShellLink, IID_IShellLinkW);
        link->SetPath(u"/opt/tavrin/tavrin");
        link->SetArguments((std::u16string(u"--yat-open-url \"") + task.url + u"\"").c_str());
        link->SetIconLocation(u"/opt/tavrin/tavrin", 0);
        // IShellLinkW has no method for a title, so it goes through the link's property store.
        IPropertyStore* store = nullptr;
        EXPECT_EQ(link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(&store)), S_OK);
        PROPVARIANT title{};
        EXPECT_EQ(InitPropVariantFromString(task.title, &title), S_OK);
        store->SetValue(PKEY_Title, title);
        store->Commit();
        // InitPropVariantFromString allocates the string, and this frees it once the store has
        // been given the value.
        PropVariantClear(&title);
        store->Release();
        collection->AddObject(link);
        // The collection holds its own reference after AddObject, so only ours is dropped here.
        link->Release();
    }
    IObjectArray* array = nullptr;
    EXPECT_EQ(collection->QueryInterface(IID_IObjectArray, reinterpret_cast<void**>(&array)), S_OK);
    // This decides how the transaction ends: committed on success, otherwise aborted so that the
    // earlier list stays.
    HRESULT added = list->AddUserTasks(array);
    if (added == S_OK)
        list->CommitList();
    else
        list->AbortList();
    array->Release();
    collection->Release();
    list->Release();
    return added;
}

TEST(Win32Shell, AJumpListIsReplacedWholeOnCommitAndKeptWhenAWriteAborts) {
    clear_shell_records();
    ASSERT_EQ(write_jump_list({{u"Today", u"tavrin://today"}, {u"Inbox", u"tavrin://inbox"}}), S_OK);
    JumpList list = jump_list();
    EXPECT_EQ(list.app_id, u"Tavrin.App");
    ASSERT_EQ(list.tasks.size(), 2u);
    EXPECT_EQ(list.tasks[1].title, u"Inbox");
    EXPECT_EQ(list.tasks[1].arguments, u"--yat-open-url \"tavrin://inbox\"");
    EXPECT_EQ(list.tasks[1].path, u"/opt/tavrin/tavrin");

    // One task now, not three: a commit does not add to the list before it.
    ASSERT_EQ(write_jump_list({{u"Later", u"tavrin://later"}}), S_OK);
    ASSERT_EQ(jump_list().tasks.size(), 1u);
    EXPECT_EQ(jump_list().tasks[0].title, u"Later");

    // Armed here and spent inside write_jump_list, at the AddUserTasks call.
    testing::fail_next(Call::AddUserTasks);
    EXPECT_EQ(write_jump_list({{u"Lost", u"tavrin://lost"}}), static_cast<HRESULT>(E_FAIL));
    ASSERT_EQ(jump_list().tasks.size(), 1u);
    EXPECT_EQ(jump_list().tasks[0].title, u"Later");
    // The abort being the last call recorded shows that no commit followed it.
    EXPECT_EQ(shell_calls().back(), "AbortList");

    // A new object on which BeginList was not called, so it has nothing to commit; deleting by
    // application id needs no begun list.
    auto* destinations = create<ICustomDestinationList>(CLSID_DestinationList, IID_ICustomDestinationList);
    EXPECT_EQ(destinations->CommitList(), E_UNEXPECTED) << "a commit needs a list begun";
    EXPECT_EQ(destinations->DeleteList(u"Tavrin.App"), S_OK);
    destinations->Release();
    EXPECT_TRUE(jump_list().tasks.empty());
}

TEST(Win32Shell, TheTaskbarButtonKeepsOverlayAndProgress) {
    clear_shell_records();
    yat::testing::TempDir folder("yat-shell");
    // The file has only a 32 px image and is loaded at 16, so the overlay's width of 16 below
    // shows that the icon's loaded image was used and not the file's.
    const std::u16string wide_path = write_icon_file(folder, {{32, 0xFF0A66FF}});
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, wide_path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);

    // A made-up handle is enough: no window is created, and the value is only compared with what
    // the record holds.
    HWND window = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
    auto* taskbar = create<ITaskbarList3>(CLSID_TaskbarList, IID_ITaskbarList3);
    // ITaskbarList requires HrInit before its other methods.
    ASSERT_EQ(taskbar->HrInit(), S_OK);
    taskbar->SetProgressState(window, TBPF_PAUSED);
    taskbar->SetProgressValue(window, 1000, 1000);
    taskbar->SetOverlayIcon(window, icon, u"7");
    DestroyIcon(icon);  // the taskbar keeps its own copy
    TaskbarButton button = taskbar_button();
    EXPECT_EQ(button.window, window);
    EXPECT_EQ(button.progress_state, TBPF_PAUSED);
    EXPECT_EQ(button.progress_completed, 1000u);
    EXPECT_TRUE(button.overlay);
    EXPECT_EQ(button.overlay_icon.width, 16);
    EXPECT_EQ(button.overlay_description, u"7");

    testing::fail_next(Call::SetOverlayIcon);
    // The same call is made twice: the first meets the armed failure and leaves the overlay, the
    // second succeeds and, with a null icon, removes it. An armed failure thus covers one call.
    EXPECT_EQ(taskbar->SetOverlayIcon(window, nullptr, nullptr), E_FAIL);
    EXPECT_TRUE(taskbar_button().overlay) << "a failed call changes nothing";
    EXPECT_EQ(taskbar->SetOverlayIcon(window, nullptr, nullptr), S_OK);
    EXPECT_FALSE(taskbar_button().overlay);
    taskbar->Release();

    void* nothing = nullptr;
    // An interface id stands in the class's place, so no class is found under it.
    EXPECT_EQ(CoCreateInstance(IID_IUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &nothing), REGDB_E_CLASSNOTREG);
    testing::fail_next(Call::CoCreateInstance);
    // This class was created successfully above, so E_FAIL here comes from the armed failure and
    // not from the lookup.
    EXPECT_EQ(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &nothing), E_FAIL);
}

}  // namespace
}  // namespace yat::platform::win32
