// The compact table file (16-bit values, mapped): its values and choices against the floats it
// was made from, the files it refuses and why, and the stamp that spares later opens the
// checksum.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "harness/temp_dir.h"
#include "solve/solve.h"

namespace {

constexpr double FIXED_ERROR = 1.0 / 131072; // 2^-17
constexpr long HEADER_BYTES = 40;

std::string open_error(const std::string& file, int variant = -1) {
    TableView view;
    char error[200] = "";
    const bool ok = table_open(file.c_str(), variant, view, error, sizeof error);
    // A refused view is empty; an accepted one holds values.
    EXPECT_EQ(table_ready(view), ok);
    table_close(view);
    return ok ? "" : error;
}

std::string read_error(const std::string& file) {
    SolveIndex x;
    std::vector<float> t;
    char error[200] = "";
    return table_read(file.c_str(), x, t, error, sizeof error) ? "" : error;
}

uint8_t byte_at(const std::string& file, long offset) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(offset);
    return uint8_t(in.get());
}

void put_byte(const std::string& file, long offset, uint8_t byte) {
    FILE* f = std::fopen(file.c_str(), "r+b");
    ASSERT_TRUE(f);
    std::fseek(f, offset, SEEK_SET);
    std::fputc(byte, f);
    std::fclose(f);
}

timespec mtime_of(const std::string& file) {
    struct stat st {};
    EXPECT_EQ(stat(file.c_str(), &st), 0);
    return st.st_mtim;
}

void set_mtime(const std::string& file, timespec t) {
    const timespec times[2] = {t, t};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// A change in place can land in the same clock tick as the write before it, which would keep
// the file's time; a real later change does not, and the tests say so by moving the time on.
void touch_later(const std::string& file, timespec was) {
    was.tv_sec += 1;
    set_mtime(file, was);
}

// Twenty Squares (the smallest file) with the layers where each side has one or two pieces
// left solved, the rest left at 0.
struct SmallSolve {
    SolveIndex x;
    std::vector<float> table;
    int min_home = 0;
};

const SmallSolve& small_solve() {
    static const SmallSolve* s = [] {
        auto* out = new SmallSolve;
        solve_index_init(out->x, VARIANT_TWENTY);
        out->min_home = out->x.pieces - 2;
        solve_table(out->x, out->table, out->min_home, 2, 1e-9, nullptr);
        return out;
    }();
    return *s;
}

// A position as a game for the mover with the throw `roll`.
void game_of(Game& game, int variant, const Spot& s, int roll) {
    game_new(game, variant, 1);
    const int L = VARIANTS[variant].path_length, pieces = VARIANTS[variant].pieces;
    game.turn = 0;
    for (int k = 0; k < 2; ++k) {
        int on_path = 0;
        for (int q = 1; q <= L; ++q) {
            game.squares[k][q] = int8_t(s.path[k] >> q & 1);
            on_path += game.squares[k][q];
        }
        game.squares[k][L + 1] = int8_t(s.home[k]);
        game.squares[k][0] = int8_t(pieces - on_path - s.home[k]);
    }
    game.roll = roll;
}

TEST(CompactTable, EveryValueAndChoiceOfTheSolvedLayersMatchesTheFloats) {
    TempDir dir;
    const SmallSolve& s = small_solve();
    const std::string file = dir.file("twenty.table");
    ASSERT_TRUE(table_write(file.c_str(), s.x, s.table));
    EXPECT_EQ(std::filesystem::file_size(file), uint64_t(HEADER_BYTES) + 2 * s.x.count + 8);

    TableView view;
    char error[200] = "";
    ASSERT_TRUE(table_open(file.c_str(), VARIANT_TWENTY, view, error, sizeof error)) << error;
    ASSERT_NE(view.fixed, nullptr);
    EXPECT_EQ(view.index.count, s.x.count);
    auto game = std::make_unique<Game>();
    uint64_t positions = 0, choices = 0;
    for (const LayerPair& pair : solve_pairs(s.x)) {
        if (pair.home_a < s.min_home) continue;
        for (uint64_t i = pair.start; i < pair.end; ++i) {
            ASSERT_NEAR(table_value(view, i), s.table[i], FIXED_ERROR) << "position " << i;
            ++positions;
            const Spot spot = spot_unrank(s.x, i);
            for (int roll = 1; roll <= 4; ++roll) {
                // The choice is only asked to hold where the float's best move leads its
                // runner-up by more than the two values' rounding together.
                double top = -1, second = -1;
                for (int from = 0; from <= s.x.L; ++from) {
                    const double v = move_value(s.x, s.table, spot, from, roll);
                    if (v > top) {
                        second = top;
                        top = v;
                    } else if (v > second) {
                        second = v;
                    }
                }
                if (top < 0 || top - second <= 2 * FIXED_ERROR) continue;
                game_of(*game, VARIANT_TWENTY, spot, roll);
                ASSERT_EQ(perfect_move(view, *game), perfect_move(s.x, s.table, *game))
                    << "position " << i << " throw " << roll;
                ++choices;
            }
        }
    }
    EXPECT_GT(positions, 10000u);
    EXPECT_GT(choices, 10000u);
    table_close(view);
    EXPECT_FALSE(table_ready(view));
}

// A file of floats, the older format, still opens (mapped) and still reads.
TEST(CompactTable, FloatFilesStillOpenAndRead) {
    TempDir dir;
    const SmallSolve& s = small_solve();
    const std::string file = dir.file("twenty.table");
    ASSERT_TRUE(table_write(file.c_str(), s.x, s.table, TABLE_FORMAT_FLOAT));
    TableView view;
    char error[200] = "";
    ASSERT_TRUE(table_open(file.c_str(), VARIANT_TWENTY, view, error, sizeof error)) << error;
    ASSERT_NE(view.floats, nullptr);
    EXPECT_EQ(view.fixed, nullptr);
    const uint64_t start = spot_rank(s.x, Spot{{0, 0}, {s.min_home, s.min_home}});
    for (uint64_t i = start; i < s.x.count; ++i)
        ASSERT_EQ(table_value(view, i), double(s.table[i])) << "position " << i;
    table_close(view);

    SolveIndex back;
    std::vector<float> values;
    uint32_t format = 0;
    ASSERT_TRUE(table_read(file.c_str(), back, values, error, sizeof error, &format)) << error;
    EXPECT_EQ(format, TABLE_FORMAT_FLOAT);
    EXPECT_TRUE(values == s.table);
}

// Written whole: the table and its stamp, no temporary file left; nothing where the folder
// is missing.
TEST(CompactTable, WriteLeavesTheTableAndItsStampOnly) {
    TempDir dir;
    const SmallSolve& s = small_solve();
    const std::string file = dir.file("twenty.table");
    ASSERT_TRUE(table_write(file.c_str(), s.x, s.table));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"twenty.table", "twenty.table.stamp"}));
    std::ifstream stamp(file + ".stamp");
    std::string text((std::istreambuf_iterator<char>(stamp)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("size " + std::to_string(std::filesystem::file_size(file)) + " "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" format 2"), std::string::npos) << text;
    EXPECT_FALSE(table_write(dir.file("no/such/folder.table").c_str(), s.x, s.table));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

// Each damage in place on one file and undone again; every refusal leaves the view empty,
// and the reading that always verifies (table_read) refuses alike.
TEST(CompactTable, DamagedOrForeignFilesAreRefusedWithTheirReason) {
    TempDir dir;
    const SmallSolve& s = small_solve();
    const std::string file = dir.file("twenty.table");
    ASSERT_TRUE(table_write(file.c_str(), s.x, s.table));
    const long size = long(std::filesystem::file_size(file));
    const long value = HEADER_BYTES + 2 * 1000;
    ASSERT_EQ(open_error(file), "");

    struct Case {
        const char* what;
        long offset; // the byte changed, or -1: the file cut or lengthened by one
        uint8_t flip;
        bool stamp; // the stamp of the good file kept (stale once the file changes) or removed
        int variant;
        const char* error;
    };
    const Case cases[] = {
        {"cut short by one byte", -1, 0, true, -1, "table file is cut short"},
        {"a byte too long", -1, 1, true, -1, "table file is too long"},
        {"a value byte flipped, no stamp", value, 0x01, false, -1, "table file's checksum fails"},
        {"a value byte flipped, stale stamp", value, 0x80, true, -1, "table file's checksum fails"},
        {"the checksum flipped, stale stamp", size - 1, 0x10, true, -1,
         "table file's checksum fails"},
        {"another rule set's file", -2, 0, true, VARIANT_ROYAL, "table file of another rule set"},
        {"another format number", 8, 0x03 ^ 0x02, true, -1, "table file of another format version"},
        {"not a table file", 0, 0x20, true, -1, "not a table file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good stamp first: the case shows that a changed file is verified in spite of it.
        ASSERT_EQ(open_error(file), "");
        ASSERT_TRUE(std::filesystem::exists(file + ".stamp"));
        if (!c.stamp) std::filesystem::remove(file + ".stamp");
        const timespec was = mtime_of(file);
        const uint8_t last = byte_at(file, size - 1);
        if (c.offset == -1)
            std::filesystem::resize_file(file, uint64_t(size - 1 + 2 * c.flip));
        else if (c.offset >= 0)
            put_byte(file, c.offset, byte_at(file, c.offset) ^ c.flip);
        if (c.offset != -2) touch_later(file, was);
        EXPECT_EQ(open_error(file, c.variant), c.error);
        if (c.variant < 0) {
            EXPECT_EQ(read_error(file), c.error);
        }
        // Undone: the file opens again, verified afresh.
        if (c.offset == -1) {
            std::filesystem::resize_file(file, uint64_t(size));
            put_byte(file, size - 1, last);
        } else if (c.offset >= 0) {
            put_byte(file, c.offset, byte_at(file, c.offset) ^ c.flip);
        }
    }
    EXPECT_EQ(open_error(file), "");
    EXPECT_EQ(open_error(dir.file("missing")), "cannot open the table file");
}

// The stamp is what a later open reads, not the values: a file whose values were changed
// while its size, time and checksum field were kept is trusted. That is the design: the
// values were verified when the stamp was written, and verifying a royal table (276 MB) at
// every start would cost far more than an open may; no ordinary change keeps the time to the
// nanosecond. Without the stamp the same file is verified and refused.
TEST(CompactTable, AMatchingStampSparesTheChecksum) {
    TempDir dir;
    const SmallSolve& s = small_solve();
    const std::string file = dir.file("twenty.table");
    ASSERT_TRUE(table_write(file.c_str(), s.x, s.table));
    const uint64_t i = spot_rank(s.x, Spot{{0, 0}, {s.min_home, s.min_home}});
    const long at = HEADER_BYTES + 2 * long(i) + 1; // the high byte of position i's value
    const timespec was = mtime_of(file);
    put_byte(file, at, byte_at(file, at) ^ 0x40);
    set_mtime(file, was);

    TableView view;
    char error[200] = "";
    ASSERT_TRUE(table_open(file.c_str(), VARIANT_TWENTY, view, error, sizeof error)) << error;
    EXPECT_GT(std::abs(table_value(view, i) - s.table[i]), 0.2); // the changed value, unchecked
    table_close(view);

    std::filesystem::remove(file + ".stamp");
    EXPECT_EQ(open_error(file), "table file's checksum fails");
    EXPECT_FALSE(std::filesystem::exists(file + ".stamp")); // a refused file gets no stamp
}

// The first open of a file without a stamp verifies it and writes one, which the next open
// finds matching.
TEST(CompactTable, AFirstOpenWritesTheStamp) {
    TempDir dir;
    const SmallSolve& s = small_solve();
    const std::string file = dir.file("twenty.table");
    ASSERT_TRUE(table_write(file.c_str(), s.x, s.table));
    std::ifstream first(file + ".stamp");
    const std::string written((std::istreambuf_iterator<char>(first)),
                              std::istreambuf_iterator<char>());
    ASSERT_NE(written.find("checksum "), std::string::npos) << written;
    std::filesystem::remove(file + ".stamp");
    EXPECT_EQ(open_error(file), "");
    std::ifstream again(file + ".stamp");
    const std::string opened((std::istreambuf_iterator<char>(again)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(opened, written);
}

TEST(CompactTable, ChecksumOfTheValuesSeesEveryWordAndTheCount) {
    std::vector<uint16_t> v(1003);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint16_t(i * 40503u);
    const uint64_t sum = table_checksum_fixed(v.data(), v.size());
    EXPECT_NE(table_checksum_fixed(v.data(), v.size() - 1), sum);
    // A change in any lane's words and in the last, partial word.
    for (size_t at : {size_t(0), size_t(5), size_t(10), size_t(15), size_t(1002)}) {
        v[at] ^= 1;
        EXPECT_NE(table_checksum_fixed(v.data(), v.size()), sum) << "value " << at;
        v[at] ^= 1;
    }
    // Two values swapped across lanes.
    std::swap(v[1], v[5]);
    EXPECT_NE(table_checksum_fixed(v.data(), v.size()), sum);
}

} // namespace
