// The game's tables on their own: where they are found, what is refused, and the background
// computation, its end, its cancel and its refusal for want of memory. Computations solve only
// the fullest layers (min_home), so each takes a moment.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "harness/temp_dir.h"
#include "solve/solve.h"
#include "tables/tables.h"

namespace {

namespace fs = std::filesystem;

class GameTables : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(fs::create_directories(installed.path / "tables")); }
    void TearDown() override { tables_shutdown(t); }

    // The tables of a data folder and an installed folder; fullest layers only.
    void init() {
        ASSERT_TRUE(tables_init(t, (data.str() + "/").c_str(), installed.str().c_str()));
        t.min_home = MIN_HOME;
        t.threads = 2;
    }
    // Polls as the frame does until the computation ends; false after a minute.
    bool finish() {
        for (int i = 0; i < 6000; ++i) {
            if (!tables_poll(t)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string own(const char* name = "perfect-twenty.table") {
        return (data.path / "tables" / name).string();
    }
    // Free memory as /proc/meminfo would say it.
    void free_memory(const char* kb) {
        const std::string path = data.file("meminfo");
        std::ofstream(path) << "MemTotal:       16000000 kB\nMemFree:         1000 kB\n"
                            << "MemAvailable:   " << kb << " kB\nBuffers: 5 kB\n";
        std::snprintf(t.meminfo, sizeof t.meminfo, "%s", path.c_str());
    }
    // Every file of the data folder's tables, by name.
    std::vector<std::string> own_files() {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator(data.path / "tables", ignored))
            names.push_back(e.path().filename().string());
        return names;
    }

    static constexpr int MIN_HOME = 4; // twenty's fullest layers: both sides with four home
    TempDir data, installed;
    Tables t{};
};

TEST(Meminfo, ReadsMemAvailableInBytes) {
    const struct {
        const char* text;
        uint64_t bytes;
    } cases[] = {
        {"MemTotal: 100 kB\nMemFree: 20 kB\nMemAvailable:    3145728 kB\n", 3145728ull * 1024},
        {"MemAvailable: 1 kB", 1024},
        {"MemTotal: 100 kB\nMemFree: 20 kB\n", 0}, // an old kernel: cannot say
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(meminfo_available(c.text), c.bytes) << c.text;
    EXPECT_EQ(meminfo_available(nullptr), 0u);
}

// A zero record finds nothing and starts nothing, and shutting it down is harmless.
TEST_F(GameTables, ZeroRecordHasNothing) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        EXPECT_FALSE(tables_ready(t, v));
        EXPECT_EQ(tables_view(t, v), nullptr);
    }
    EXPECT_FALSE(tables_poll(t));
    char why[160] = "";
    EXPECT_FALSE(tables_start(t, VARIANT_TWENTY, why, sizeof why));
    EXPECT_STREQ(why, "No data folder to keep it in");
}

// Compute writes the table into the data folder's tables, whole, and opens it.
TEST_F(GameTables, ComputeEndsReadyWithTheFileOpen) {
    init();
    EXPECT_EQ(t.rules[VARIANT_TWENTY].state, TABLE_MISSING);
    char why[160] = "";
    ASSERT_TRUE(tables_start(t, VARIANT_TWENTY, why, sizeof why)) << why;
    EXPECT_EQ(t.rules[VARIANT_TWENTY].state, TABLE_COMPUTING);
    EXPECT_EQ(t.computing, 1 + VARIANT_TWENTY);
    EXPECT_FALSE(tables_start(t, VARIANT_ROYAL, why, sizeof why)) << "one at a time";
    EXPECT_STREQ(why, "Another table is being computed");
    ASSERT_TRUE(finish());
    EXPECT_EQ(t.computing, 0);
    EXPECT_EQ(t.rules[VARIANT_TWENTY].state, TABLE_READY) << t.rules[VARIANT_TWENTY].reason;
    EXPECT_TRUE(fs::exists(own()));
    ASSERT_NE(tables_view(t, VARIANT_TWENTY), nullptr);
    EXPECT_TRUE(table_ready(*tables_view(t, VARIANT_TWENTY)));
    EXPECT_FALSE(tables_ready(t, VARIANT_ROYAL));
    EXPECT_FALSE(tables_start(t, VARIANT_TWENTY, why, sizeof why));
    EXPECT_STREQ(why, "The table is ready");
}

// Cancel stops the computation and leaves no file behind, finished or not.
TEST_F(GameTables, CancelLeavesNoFile) {
    init();
    t.min_home = 0; // the whole table: minutes, unless cancelled
    free_memory("64000000");
    char why[160] = "";
    ASSERT_TRUE(tables_start(t, VARIANT_TWENTY, why, sizeof why)) << why;
    EXPECT_TRUE(tables_poll(t));
    tables_cancel(t);
    EXPECT_EQ(t.cancelling, 1);
    ASSERT_TRUE(finish());
    EXPECT_EQ(t.rules[VARIANT_TWENTY].state, TABLE_MISSING);
    EXPECT_EQ(t.computing, 0);
    EXPECT_TRUE(own_files().empty()) << own_files()[0];
    // And it can be started again.
    t.min_home = MIN_HOME;
    ASSERT_TRUE(tables_start(t, VARIANT_TWENTY, why, sizeof why)) << why;
    ASSERT_TRUE(finish());
    EXPECT_TRUE(tables_ready(t, VARIANT_TWENTY));
}

// Shutting down while computing stops and joins the thread, and no file is left.
TEST_F(GameTables, ShutdownWhileComputingLeavesNoFile) {
    init();
    t.min_home = 0;
    free_memory("64000000");
    char why[160] = "";
    ASSERT_TRUE(tables_start(t, VARIANT_TWENTY, why, sizeof why)) << why;
    tables_shutdown(t);
    EXPECT_EQ(t.store, nullptr);
    EXPECT_EQ(t.computing, 0);
    EXPECT_TRUE(own_files().empty());
}

// Too little memory says so and starts nothing; enough, or a machine that cannot say, starts.
TEST_F(GameTables, TooLittleMemoryDoesNotStart) {
    init();
    free_memory("1000");
    EXPECT_EQ(tables_memory_free(t), 1000u * 1024);
    EXPECT_FALSE(tables_memory_enough(t, VARIANT_TWENTY));
    char why[160] = "";
    EXPECT_FALSE(tables_start(t, VARIANT_TWENTY, why, sizeof why));
    EXPECT_NE(std::string(why).find("GB of memory"), std::string::npos) << why;
    EXPECT_EQ(t.computing, 0);
    EXPECT_EQ(t.rules[VARIANT_TWENTY].state, TABLE_MISSING);
    EXPECT_FALSE(tables_poll(t));
    EXPECT_TRUE(own_files().empty());
    free_memory("64000000");
    EXPECT_TRUE(tables_memory_enough(t, VARIANT_TWENTY));
    std::ofstream(data.file("meminfo")) << "MemTotal: 5 kB\n";
    EXPECT_TRUE(tables_memory_enough(t, VARIANT_TWENTY)) << "cannot say: it may try";
}

// The data folder's table first, then the installed one; a refused file is never used and
// its state says why.
TEST_F(GameTables, DataFolderThenInstalledAndRefusedFilesUnused) {
    init();
    char why[160] = "";
    ASSERT_TRUE(tables_start(t, VARIANT_TWENTY, why, sizeof why)) << why;
    ASSERT_TRUE(finish());
    ASSERT_TRUE(tables_ready(t, VARIANT_TWENTY));
    const std::string good = (installed.path / "tables" / "perfect-twenty.table").string();
    fs::copy_file(own(), good);
    tables_shutdown(t);

    // Only installed: found there.
    fs::remove_all(data.path / "tables");
    init();
    EXPECT_TRUE(tables_ready(t, VARIANT_TWENTY));
    tables_shutdown(t);

    // Each case a file in the data folder's tables; a good twenty table installed or not.
    enum Make { CUT_SHORT, NOT_A_TABLE, OTHER_RULES };
    const struct {
        Make make;
        int variant; // whose name the file has
        bool installed;
        int state;
    } cases[] = {
        {CUT_SHORT, VARIANT_TWENTY, false, TABLE_REFUSED},
        {NOT_A_TABLE, VARIANT_TWENTY, false, TABLE_REFUSED},
        {OTHER_RULES, VARIANT_ROYAL, false, TABLE_REFUSED}, // twenty's table as royal's
        {CUT_SHORT, VARIANT_TWENTY, true, TABLE_READY},     // the installed one is used
    };
    const char* names[VARIANT_COUNT] = {"perfect-royal.table", "perfect-masters.table",
                                        "perfect-twenty.table"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.make)) + (c.installed ? ", one installed" : ""));
        fs::remove_all(data.path / "tables");
        fs::create_directories(data.path / "tables");
        const std::string file = own(names[c.variant]);
        if (c.make == NOT_A_TABLE) {
            std::ofstream(file) << "hello\n";
        } else {
            fs::copy_file(good, file);
            if (c.make == CUT_SHORT) fs::resize_file(file, fs::file_size(good) / 2);
        }
        if (!c.installed) fs::rename(good, good + ".away");
        init();
        EXPECT_EQ(t.rules[c.variant].state, c.state);
        if (c.state == TABLE_REFUSED) {
            EXPECT_FALSE(tables_ready(t, c.variant));
            EXPECT_EQ(tables_view(t, c.variant), nullptr);
            EXPECT_NE(t.rules[c.variant].reason[0], '\0');
        } else {
            EXPECT_EQ(t.rules[c.variant].reason[0], '\0');
        }
        tables_shutdown(t);
        if (!c.installed) fs::rename(good + ".away", good);
    }
}

} // namespace
