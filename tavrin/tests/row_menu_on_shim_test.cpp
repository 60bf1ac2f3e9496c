// A task row's context menu in the planner's running window over the WinUI
// toolkit and the stand-ins: a right-click on the row opens the row's menu at
// the point, and a choice acts exactly once. The planner runs as a child
// (tavrin_planner_on_shim_child) on a planner file the test writes first; every
// write it commits is counted in the file's device row.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/app.hpp"
#include "tavrin/store/device_marker.hpp"
#include "tavrin/store/planner_store.hpp"
#include "yat/base/panic.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/temp_dir.hpp"

namespace tavrin {
namespace {

// The planner file of a data folder, opened as the planner opens it.
struct PlannerFile {
    explicit PlannerFile(const std::filesystem::path& data) : data(data) {}
    std::filesystem::path data;

    std::filesystem::path file() const { return data / planner_database_file; }
    std::shared_ptr<Database> open_database() const {
        auto database = Database::open([&] {
            yat::persistence::StoreOptions options;
            options.path = file();
            return options;
        }());
        if (!database) yat::panic("the planner file does not open");
        return *database;
    }
    PlannerStore open() const {
        auto store = PlannerStore::open(open_database(), data / "config");
        if (!store) yat::panic(store.error().display());
        return std::move(*store);
    }
    // The file's count of local writes, read without opening the planner store
    // (an open moves the count up to its marker's block).
    std::uint64_t writes() const {
        auto database = open_database();
        auto driver = database->driver_mut();
        std::int64_t writes = 0;
        if (!driver->query("SELECT writes FROM planner_device", {},
                           [&](const yat::persistence::Row& row) { writes = *row.get(0).as_int(); }))
            yat::panic("the device row does not read");
        return static_cast<std::uint64_t>(writes);
    }
    // The block the marker reserves: the count the planner's open moves the file to.
    std::uint64_t reserved() const {
        const auto marker = read_device_marker(device_marker_file(data / "config", file()));
        return marker && marker->reserved ? *marker->reserved : 0;
    }
};

// The child's reports, without their prefix.
std::vector<std::string> reports(const std::string& log) {
    constexpr std::string_view prefix = "row menu: ";
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < log.size();) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string_view line = std::string_view(log).substr(start, end - start);
        if (line.starts_with(prefix)) lines.emplace_back(line.substr(prefix.size()));
        start = end + 1;
    }
    return lines;
}

TEST(TavrinRowMenu, ARightClickOnATaskRowOpensItsMenuAndAChoiceActsOnce) {
    struct Case {
        std::string choice;
        std::string done, trash;  // the task's fields afterwards
        std::uint64_t writes;     // the planner's writes to the file
    };
    const Case cases[] = {
        {"Complete", "1", "", 1},
        {"Move to Trash", "", "1", 1},
        {"close", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        yat::testing::TempDir data;
        const PlannerFile planner(data.path());
        std::string id;
        {
            auto created = planner.open().create_item(Kind::Task, {{"title", "Buy milk"}});
            ASSERT_TRUE(created) << created.error().display();
            id = created->id;
        }
        const std::uint64_t seeded = planner.reserved();

        const auto result = yat::testing::run_child(
            yat::testing::test_binary_dir() + "/tavrin_planner_on_shim_child", {"row-menu", "Buy milk", c.choice},
            {"YAT_DATA_DIR=" + data.path().string(), "HOME=" + data.path().string(),
             "YAT_APP_ID=test.tavrin.row-menu." + std::to_string(::getpid())});
        ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
        const std::vector<std::string> lines = reports(result.stderr_text);
        ASSERT_EQ(lines.size(), 3u) << result.stderr_text;
        ASSERT_TRUE(lines[0].starts_with("menu: Complete | Move to Trash at ")) << lines[0];
        // The first entry sits just right of and below the point the user pressed.
        int dx = 0, dy = 0;
        ASSERT_EQ(std::sscanf(lines[0].c_str() + lines[0].rfind(' ') + 1, "%d,%d", &dx, &dy), 2) << lines[0];
        EXPECT_GT(dx, 0);
        EXPECT_LT(dx, 200);
        EXPECT_GT(dy, 0);
        EXPECT_LT(dy, 40);
        EXPECT_EQ(lines[1], "menu gone");
        EXPECT_EQ(lines[2], "done") << "the second click opened nothing";

        EXPECT_EQ(planner.writes() - seeded, c.writes);
        auto documents = load_documents(planner.open().database());
        ASSERT_TRUE(documents);
        const Document& task = documents->at(id);
        EXPECT_EQ(task.value("done"), c.done);
        EXPECT_EQ(task.value("trash"), c.trash);
    }
}

}  // namespace
}  // namespace tavrin
