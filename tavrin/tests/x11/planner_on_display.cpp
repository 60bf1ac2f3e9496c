/*
 * Starts the planner as a child process on a display of its own, plays the user through an X
 * connection, and reads back pixels, window properties and stored documents. The constructor
 * prepares the display and a private home, then start() launches the planner and returns only once
 * its first frame shows. Most steps after that act and then poll until the screen or the database
 * shows the effect. SharedPlanner keeps one planner per theme alive across tests and compares each
 * borrowed one with its picture at rest when a test ends.
 */
#include "planner_on_display.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "yat/testing/hang_guard.hpp"

namespace tavrin::x11_tests {

namespace {

// The process id keeps test binaries that run side by side apart, the counter the planners within
// one: process 4711 gives test.tavrin.x11.4711.0, then test.tavrin.x11.4711.1.
std::string unique_app_id() {
    static std::atomic<int> runs{0};
    return "test.tavrin.x11." + std::to_string(::getpid()) + "." + std::to_string(runs++);
}

}  // namespace

// The order matters: resources go in before the window manager and the planner start, so both can
// find them from their first connection on.
PlannerOnDisplay::PlannerOnDisplay(std::vector<std::string> environment, std::optional<Bindings> window_manager,
                                   DisplaySetup setup, WindowManager program)
    : xvfb_(setup.width, setup.height) {
    if (!setup.resources.empty()) {
        // Through the test's own connection, which stays: the server forgets
        // its root's properties when its last client goes.
        user_ = std::make_unique<X11User>(xvfb_.display());
        // Format 8 makes the length a count of bytes, without a terminating null.
        xcb_change_property(user_->connection(), XCB_PROP_MODE_REPLACE, user_->root(), XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(setup.resources.size()),
                            setup.resources.data());
        user_->property(user_->root(), "RESOURCE_MANAGER");  // a round trip: the server has it
    }
    if (window_manager)
        window_manager_ =
            std::make_unique<yat::platform::testing::OwnWindowManager>(xvfb_.display(), *window_manager, program);
    const std::string home = home_.str();
    for (const char* folder : {"data", "config", "cache", "state", "runtime"})
        std::filesystem::create_directories(home_.path() / folder);
    // The XDG rules want the runtime folder open to its owner alone; replace drops the group and
    // other bits that the umask left.
    std::filesystem::permissions(home_.path() / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // The id is assigned inside this list, so app_id_ is set before start() and stays the same
    // over restart().
    environment.insert(environment.end(),
                       {"DISPLAY=" + xvfb_.display(), "HOME=" + home, "YAT_DATA_DIR=" + home + "/data",
                        "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
                        "XDG_CACHE_HOME=" + home + "/cache", "XDG_STATE_HOME=" + home + "/state",
                        "XDG_RUNTIME_DIR=" + home + "/runtime", "YAT_APP_ID=" + (app_id_ = unique_app_id())});
    // getenv gives null for an unset variable, which is then left out instead of being passed on
    // empty.
    if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    for (const char* sanitizer : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(sanitizer)) environment.push_back(std::string(sanitizer) + "=" + value);
    // Kept because restart() and start_again() launch with the same display, home and id.
    environment_ = environment;
    start();
}

// Shared by the constructor and restart(); needs environment_ and the folders under home_ in
// place.
void PlannerOnDisplay::start() {
    planner_ = std::make_unique<yat::testing::StartedChild>(yat::testing::test_binary_dir() + "/../tavrin",
                                                            std::vector<std::string>{}, environment_,
                                                            (home_.path() / "planner.log").string());
    // The connection may already exist, from setting the resources or from an earlier start, and
    // is then used again.
    if (!user_) user_ = std::make_unique<X11User>(xvfb_.display());
    yat::testing::wait_until("the planner's window", [&] {
        // A planner that has ended can't show a window any more, so the poll throws with its log.
        if (planner_->try_wait()) throw std::runtime_error("the planner ended at start:\n" + log());
        auto found = user_->window_titled("Tavrin");
        if (!found || !user_->viewable(*found)) return false;
        window_ = *found;
        return true;
    });
    // The window maps before its content is laid out; the first frame of the
    // content has the sidebar's rows, or in a window too narrow for the sidebar
    // (one fitted to a small screen at a large scale) the rail's symbols, in a
    // strip along the left edge clear of the rail's scroll bar even at 2x. Above
    // a task bar at 2x the rail has room for the menu's button and six of them.
    wait_for_pixels("the planner's first frame", [](const Shot& shot) {
        using yat::platform::testing::text_bands;
        // In a shot of 1000 by 700 the first strip is 200 wide and 620 high and needs eight bands;
        // the second is always 72 wide, and seven are enough: the menu's button and six symbols.
        return text_bands(shot, {0, 80, shot.width / 5, shot.height - 80}).size() >= 8 ||
               text_bands(shot, {0, 80, 72, shot.height - 80}).size() >= 7;
    });
}

PlannerOnDisplay::~PlannerOnDisplay() = default;

xcb_window_t PlannerOnDisplay::wait_for_window(std::string_view title) {
    xcb_window_t shown = 0;
    yat::testing::wait_until("the window " + std::string(title), [&] {
        auto found = user_->window_titled(title);
        if (!found || !user_->viewable(*found)) return false;
        shown = *found;
        return true;
    });
    return shown;
}

// Counts shots in a row that equal the one before and pass shows; a single change or refusal sets
// the count back to zero. The first shot has none before it to equal, so times = 20 takes at least
// 21 shots. With a region, changes outside it don't matter, but the size of the whole shot must
// still hold.
Shot PlannerOnDisplay::wait_for_still_pixels(std::string_view what, const std::function<bool(const Shot&)>& shows,
                                             int times, std::optional<Rect> region) {
    Shot last;
    int alike = 0;
    return wait_for_pixels(what, [&](const Shot& shot) {
        const bool same = last.width == shot.width && last.height == shot.height &&
                          (region ? !yat::platform::testing::region_changed(last, shot, *region) : last.pixels == shot.pixels);
        alike = same && shows(shot) ? alike + 1 : 0;
        last = shot;
        return alike >= times;
    });
}

// The field is clicked once, so it must keep the focus from title to title. Only the last title is
// awaited, which takes the tasks to be stored in the order typed. That title must be new: an older
// task of the same name would end the wait at once.
void PlannerOnDisplay::capture(std::initializer_list<std::string_view> titles) {
    click(kCaptureField);
    for (std::string_view title : titles) {
        type(title);
        press(keys::enter);
    }
    // Without titles the call only clicks the field, and std::prev below would step before the
    // start of an empty list.
    if (titles.size() == 0) return;
    const std::string_view last = *std::prev(titles.end());
    wait_for_document("the captured task " + std::string(last),
                      [&](const std::string& json) { return is_titled(json, "task", last); });
}

void PlannerOnDisplay::resize(int width, int height) {
    user_->resize(window_, width, height);
    wait_for_pixels("the window at its new size", [&](const Shot& shot) {
        return shot.width == width && shot.height == height;
    });
}

std::vector<Band> PlannerOnDisplay::sidebar_rows() { return sidebar_rows(shot()); }

// Tells rows from other text by their left edge: a band that starts at kRowIndent + 4 is left out,
// one at kRowIndent + 5 stays.
std::vector<Band> PlannerOnDisplay::sidebar_rows(const Shot& shot) {
    std::vector<Band> rows;
    for (const Band& band : yat::platform::testing::text_bands(shot, kSidebarTitles))
        if (band.left > kRowIndent + 4) rows.push_back(band);
    return rows;
}

std::vector<Band> PlannerOnDisplay::wait_for_sidebar_rows() {
    std::vector<Band> rows;
    yat::testing::wait_until("the sidebar's ten rows", [&] {
        rows = sidebar_rows();
        return rows.size() == 10;
    });
    return rows;
}

// Opens the database anew on each call, so it sees what is committed by then. A missing file, a
// failed open and a table not yet made all give an empty list, which a polling caller takes as
// "not yet".
std::vector<std::string> PlannerOnDisplay::documents() const {
    std::vector<std::string> out;
    const std::filesystem::path file = home_.path() / "data" / "tavrin-v1.sqlite";
    if (!std::filesystem::exists(file)) return out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed too.
        sqlite3_close(db);
        return out;
    }
    // The planner may hold a write lock for a moment; the next poll reads again.
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT json FROM planner_document", -1, &statement, nullptr) == SQLITE_OK) {
        // Any result but a row ends the loop, an error as well, so the list may hold only the rows
        // read until then. The text is copied because SQLite's pointer lasts only until the next
        // step.
        while (sqlite3_step(statement) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    // Finalizing comes first, since sqlite3_close refuses a connection with open statements; after
    // a failed prepare the statement is null, which finalize accepts.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}

// Returns the first match in the order the query yields, which has no ORDER BY; where several
// documents may match, the predicate has to be narrow enough.
std::string PlannerOnDisplay::wait_for_document(std::string_view what,
                                                const std::function<bool(const std::string&)>& matches) {
    std::string found;
    yat::testing::wait_until(what, [&] {
        for (std::string& json : documents())
            if (matches(json)) {
                found = std::move(json);
                return true;
            }
        return false;
    });
    return found;
}

// Ends the planner the way a user does, through its window, and takes any exit code but 0 as a
// failure.
void PlannerOnDisplay::close() {
    user_->ask_to_close(window_);
    yat::testing::ChildResult result = planner_->wait();
    if (result.exit_code != 0)
        throw std::runtime_error("the planner ended with " + std::to_string(result.exit_code) + ":\n" +
                                 result.stderr_text);
}

yat::testing::ChildResult PlannerOnDisplay::wait_for_end() { return planner_->wait(); }

// Lets go of the old child before starting the new one. Home and environment stay, so the new
// planner finds the stored documents, while the window's id must be looked up again.
void PlannerOnDisplay::restart() {
    planner_.reset();
    window_ = 0;
    start();
}

// Launches a second planner beside the first and waits for it to end by itself. Its own log file
// keeps planner.log for the first; an empty result means it ended with 0.
std::string PlannerOnDisplay::start_again() {
    yat::testing::StartedChild second(yat::testing::test_binary_dir() + "/../tavrin", std::vector<std::string>{},
                                      environment_, (home_.path() / "second.log").string());
    yat::testing::ChildResult result = second.wait();
    return result.exit_code == 0 ? std::string() : "ended with " + std::to_string(result.exit_code) + ":\n" +
                                                       result.stderr_text;
}

// Gives an empty string when the log can't be opened.
std::string PlannerOnDisplay::log() const {
    std::ifstream in(home_.path() / "planner.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SharedPlanner::Borrowed SharedPlanner::light_{"YAT_THEME=light", nullptr, {}};
SharedPlanner::Borrowed SharedPlanner::dark_{"YAT_THEME=dark", nullptr, {}};

// The first call starts the planner and keeps its picture at rest; later calls return the same
// one. The pointer is parked first, at the spot TearDown() uses too, as a pointer elsewhere could
// change what is drawn.
PlannerOnDisplay& SharedPlanner::borrow(Borrowed& borrowed) {
    if (!borrowed.planner) {
        borrowed.planner = std::make_unique<PlannerOnDisplay>(std::vector<std::string>{borrowed.theme});
        borrowed.planner->user().move_to(borrowed.planner->window(), kPointerAtRest);
        borrowed.at_rest =
            borrowed.planner->wait_for_still_pixels("the planner at rest", [](const Shot&) { return true; }, 20);
    }
    // Each planner is listed once however often a test borrows it: after a failed check TearDown()
    // drops the planner, and a second entry would then reach through null.
    if (std::find(borrowed_.begin(), borrowed_.end(), &borrowed) == borrowed_.end()) borrowed_.push_back(&borrowed);
    return *borrowed.planner;
}

void SharedPlanner::TearDown() {
    for (Borrowed* borrowed : borrowed_) {
        PlannerOnDisplay& planner = *borrowed->planner;
        planner.user().move_to(planner.window(), kPointerAtRest);
        const Shot& at_rest = borrowed->at_rest;
        try {
            planner.wait_for_pixels("the shared planner as it showed at rest", [&](const Shot& shot) {
                return shot.width == at_rest.width && shot.height == at_rest.height && shot.pixels == at_rest.pixels;
            });
        } catch (const std::exception& error) {
            // Where it differs, to tell what the test left behind.
            const Shot now = planner.shot();
            // The bounds start inside out, so the first differing pixel sets all four. If (3, 5)
            // and (7, 6) differ, the message says x 3..7, y 5..6; if the sizes differ, no pixel is
            // compared and x reads as the width..-1.
            int left = now.width, top = now.height, right = -1, bottom = -1;
            if (now.width == at_rest.width && now.height == at_rest.height)
                for (int y = 0; y < now.height; ++y)
                    for (int x = 0; x < now.width; ++x)
                        if (now.at(x, y) != at_rest.at(x, y))
                            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                            bottom = std::max(bottom, y);
            ADD_FAILURE() << borrowed->theme << ": the test left the shared planner changed: " << error.what()
                          << "; now " << now.width << " x " << now.height << ", differing in x " << left << ".."
                          << right << ", y " << top << ".." << bottom;
            // The next test would not find what it assumes: it gets a fresh start.
            borrowed->planner.reset();
        }
    }
}

// Closes the borrowed planners once every test has run (after each round under
// GTEST_REPEAT): each must end with 0.
class SharedPlanner::End : public ::testing::Environment {
public:
    // A failed close is recorded without stopping the loop, so the other planner is closed too.
    // The reset lets borrow() start a new one in the next round.
    void TearDown() override {
        for (Borrowed* borrowed : {&light_, &dark_}) {
            if (!borrowed->planner) continue;
            try {
                borrowed->planner->close();
            } catch (const std::exception& error) {
                ADD_FAILURE() << "the shared planner in " << borrowed->theme << ": " << error.what();
            }
            borrowed->planner.reset();
        }
    }
};

namespace {
// Registered during static initialization, before the tests run; GoogleTest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const shared_planners_end =
    ::testing::AddGlobalTestEnvironment(new SharedPlanner::End);
}  // namespace

// Searches the text instead of parsing it. In "title":{"tips":{"d1":"Buy milk"}} it finds the
// field, its tips, their closing brace, then the first quote-colon-quote, and returns Buy milk.
// The JSON must have no spaces between these marks, and the value no quote or closing brace, as
// either would end the search early.
std::string field_of(const std::string& json, std::string_view name) {
    const std::size_t field = json.find("\"" + std::string(name) + "\":{");
    const std::size_t tips = field == std::string::npos ? field : json.find("\"tips\":{", field);
    const std::size_t end = tips == std::string::npos ? tips : json.find('}', tips);
    // The tips' first value: its device's id, a colon, then the value's text.
    const std::size_t colon = end == std::string::npos ? end : json.find("\":\"", tips + 8);
    // With empty tips the next value found belongs to a later field, beyond the brace, and must
    // not be returned.
    if (colon == std::string::npos || colon > end) return {};
    const std::size_t start = colon + 3, stop = json.find('"', start);
    return stop == std::string::npos || stop > end ? std::string() : json.substr(start, stop - start);
}

bool is_titled(const std::string& json, std::string_view kind, std::string_view title) {
    return json.find("\"kind\":\"" + std::string(kind) + "\"") != std::string::npos && field_of(json, "title") == title;
}

// A task whose title can't be read still counts, as an empty string.
std::vector<std::string> task_titles(const PlannerOnDisplay& planner) {
    std::vector<std::string> titles;
    for (const std::string& json : planner.documents())
        if (json.find("\"kind\":\"task\"") != std::string::npos) titles.push_back(field_of(json, "title"));
    return titles;
}

void expect_names_the_planner(PlannerOnDisplay& planner, xcb_window_t window) {
    const std::string& id = planner.app_id();
    // WM_CLASS holds two strings, instance and class, each with its own terminating null.
    EXPECT_EQ(planner.user().property(window, "WM_CLASS"), id + '\0' + id + '\0');
    // The property comes back as raw bytes, so the number is laid out in memory order: on a
    // little-endian machine 4711 is 67 12 00 00 in hex.
    std::string pid(4, '\0');
    const auto number = static_cast<std::uint32_t>(planner.pid());
    std::memcpy(pid.data(), &number, sizeof number);
    EXPECT_EQ(planner.user().property(window, "_NET_WM_PID"), pid);
    // The last byte is held back and stays zero, so the name is terminated even if gethostname
    // cuts it off.
    std::array<char, 256> host{};
    ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
    EXPECT_EQ(planner.user().property(window, "WM_CLIENT_MACHINE"), std::string(host.data()));
}

bool shows_settings_page(const Shot& shot) {
    return yat::platform::testing::text_bands(shot, {40, 60, 200, 170}).size() >= 2;
}

}  // namespace tavrin::x11_tests
