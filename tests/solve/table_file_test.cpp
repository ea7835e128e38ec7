// Table files: what is written is read back whole, and a damaged or foreign file is refused
// with its reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "harness/temp_dir.h"
#include "solve/solve.h"

namespace {

std::string read_error(const std::string& file) {
    SolveIndex x;
    std::vector<float> t;
    char error[200] = "";
    return table_read(file.c_str(), x, t, error, sizeof error) ? "" : error;
}

void patch(const std::string& file, long offset, const void* bytes, size_t n) {
    FILE* f = std::fopen(file.c_str(), "r+b");
    ASSERT_TRUE(f);
    std::fseek(f, offset, SEEK_SET);
    std::fwrite(bytes, 1, n, f);
    std::fclose(f);
}

// Twenty squares: the smallest whole table (41 million values), filled with a pattern, in the
// older format of a float a value (the compact one has tests of its own).
TEST(TableFile, RoundTripAndEveryKindOfDamage) {
    TempDir dir;
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_TWENTY));
    std::vector<float> table(x.count);
    for (uint64_t i = 0; i < x.count; ++i) table[i] = float(i % 1000) / 1000.0f;
    const std::string file = (dir.path / "twenty.table").string();
    ASSERT_TRUE(table_write(file.c_str(), x, table, TABLE_FORMAT_FLOAT));
    EXPECT_EQ(std::filesystem::file_size(file), 40 + 4 * x.count + 8);

    SolveIndex back;
    std::vector<float> got;
    char error[200] = "";
    ASSERT_TRUE(table_read(file.c_str(), back, got, error, sizeof error)) << error;
    EXPECT_EQ(back.variant, VARIANT_TWENTY);
    EXPECT_TRUE(got == table);

    // Each damage in place and undone again, the cut last: no copies of a big file.
    const struct {
        long offset;
        uint32_t bytes;
        const char* error;
    } damage[] = {
        {0, 0x58585858, "not a table file"},
        {8, 3, "table file of another format version"},
        {12, 7, "table file of an unknown rule set"},
        {32, 12345, "table file's count does not match its rule set"},
        {40 + 4 * 1000, 0x3f000001, "table file's checksum fails"},
    };
    for (const auto& d : damage) {
        uint32_t was = 0;
        FILE* f = std::fopen(file.c_str(), "rb");
        ASSERT_TRUE(f);
        std::fseek(f, d.offset, SEEK_SET);
        ASSERT_EQ(std::fread(&was, 4, 1, f), 1u);
        std::fclose(f);
        patch(file, d.offset, &d.bytes, 4);
        EXPECT_EQ(read_error(file), d.error) << "at " << d.offset;
        patch(file, d.offset, &was, 4);
    }
    EXPECT_EQ(read_error(file), "");
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
    EXPECT_EQ(read_error(file), "table file is cut short");
    EXPECT_EQ(read_error((dir.path / "missing").string()), "cannot open the table file");
    // A table of the wrong size is never written.
    table.pop_back();
    EXPECT_FALSE(table_write(file.c_str(), x, table, TABLE_FORMAT_FLOAT));
}

} // namespace
