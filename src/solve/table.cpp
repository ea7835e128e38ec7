// Table files and views of them. A file is a header (magic, format, rule set, count), the
// values, and a checksum of the values. Format 2 keeps a value in 16 bits; format 1, a float
// each, still reads. The game maps a file rather than reading it, so opening costs a few
// page faults whatever the size, and the checksum is verified once, after writing; a stamp
// beside the file records that, and later opens trust it while the file still matches.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "i18n/i18n.h"
#include "solve/solve.h"

namespace {

struct TableHeader {
    char magic[8];   // "PELLSOLV"
    uint32_t format; // TABLE_FORMAT or TABLE_FORMAT_FLOAT
    uint32_t variant;
    char key[16]; // the rule set's key, as a check on the variant number
    uint64_t count;
};
static_assert(sizeof(TableHeader) == 40);
constexpr char MAGIC[8] = {'P', 'E', 'L', 'L', 'S', 'O', 'L', 'V'};

constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;
// The 16-bit values' checksum runs four multiply chains side by side, word k on chain k % 4:
// one chain waits on its multiply every word, four keep pace with memory.
constexpr int LANES = 4;
// Values converted and written at a time: a whole number of the checksum's four words.
constexpr uint64_t WRITE_CHUNK = uint64_t(1) << 20;
// Names tried for one write's temporary file: each taken one is another writer's (or a
// crashed run's), and the next count gives a new one.
constexpr int TEMPORARY_TRIES = 100;

// The 16-bit values' checksum, fed in order: whole words of 8 bytes, the last one padded
// with zeros. A changed word always changes the sum: each step is a bijection of its lane.
struct FixedSum {
    uint64_t lane[LANES];
    uint64_t words = 0;
};

FixedSum fixed_sum_begin(uint64_t count) {
    FixedSum s;
    for (int k = 0; k < LANES; ++k) s.lane[k] = FNV_OFFSET ^ count ^ (uint64_t(k) << 56);
    return s;
}

// `bytes` a multiple of 8 except in the last call.
void fixed_sum_add(FixedSum& s, const unsigned char* p, size_t bytes) {
    size_t at = 0;
    if (s.words % LANES == 0) {
        uint64_t l0 = s.lane[0], l1 = s.lane[1], l2 = s.lane[2], l3 = s.lane[3];
        for (; at + 8 * LANES <= bytes; at += 8 * LANES) {
            uint64_t w[LANES];
            std::memcpy(w, p + at, sizeof w);
            l0 = (l0 ^ w[0]) * FNV_PRIME;
            l1 = (l1 ^ w[1]) * FNV_PRIME;
            l2 = (l2 ^ w[2]) * FNV_PRIME;
            l3 = (l3 ^ w[3]) * FNV_PRIME;
        }
        s.lane[0] = l0, s.lane[1] = l1, s.lane[2] = l2, s.lane[3] = l3;
        s.words += at / 8;
    }
    for (; at < bytes; at += 8) {
        uint64_t w = 0;
        std::memcpy(&w, p + at, std::min<size_t>(8, bytes - at));
        uint64_t& l = s.lane[s.words++ % LANES];
        l = (l ^ w) * FNV_PRIME;
    }
}

uint64_t fixed_sum_end(const FixedSum& s) {
    uint64_t h = FNV_OFFSET;
    for (int k = 0; k < LANES; ++k) h = (h ^ s.lane[k]) * FNV_PRIME;
    return h ^ (h >> 32);
}

uint64_t value_bytes(uint32_t format) {
    return format == TABLE_FORMAT_FLOAT ? sizeof(float) : sizeof(uint16_t);
}

uint64_t file_bytes(uint32_t format, uint64_t count) {
    return sizeof(TableHeader) + count * value_bytes(format) + sizeof(uint64_t);
}

uint64_t values_checksum(uint32_t format, const unsigned char* values, uint64_t count) {
    if (format == TABLE_FORMAT_FLOAT)
        return table_checksum(reinterpret_cast<const float*>(values), count);
    return table_checksum_fixed(reinterpret_cast<const uint16_t*>(values), count);
}

bool fail(char* error, int error_size, const char* why) {
    if (error && error_size > 0) std::snprintf(error, size_t(error_size), "%s", why);
    return false;
}

bool write_all(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

// Opens a file of this write's own beside `path`, "<path>.<process>-<count>.tmp", created
// exclusively: two writers never share one, and neither can rename the other's half-written
// file into place; the same folder keeps the rename atomic. -1 when none could be made.
int create_temporary(const char* path, std::string& temp) {
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < TEMPORARY_TRIES; ++attempt) {
        const unsigned n = count.fetch_add(1, std::memory_order_relaxed);
        temp = std::string(path) + "." + std::to_string(long(getpid())) + "-" + std::to_string(n) +
               ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes `path` whole or not at all: `fill` writes into a temporary file beside it, which is
// put on the disk and renamed over `path` only once `check` (may be empty) has read it back.
bool write_whole(const char* path, const std::function<bool(int)>& fill,
                 const std::function<bool(const char*)>& check) {
    if (!path[0]) return false; // its temporary file would land in the working folder
    std::string temp;
    const int fd = create_temporary(path, temp);
    if (fd < 0) return false;
    bool ok = fill(fd) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && check) ok = check(temp.c_str());
    if (ok) ok = std::rename(temp.c_str(), path) == 0;
    if (!ok) ::unlink(temp.c_str()); // ours alone: it was created exclusively
    return ok;
}

std::string stamp_path(const char* path) {
    return std::string(path) + ".stamp";
}

// A file's size and time, and the checksum field and format it holds.
struct Stamp {
    unsigned long long size;
    long long seconds;
    long nanoseconds;
    unsigned long long checksum;
    unsigned format;
};
constexpr const char* STAMP_FORMAT = "size %llu mtime %lld %ld checksum %016llx format %u\n";

Stamp stamp_of(const struct stat& st, uint64_t checksum, uint32_t format) {
    return {(unsigned long long)st.st_size, (long long)st.st_mtim.tv_sec, long(st.st_mtim.tv_nsec),
            (unsigned long long)checksum, format};
}

bool stamp_matches(const char* path, const Stamp& now) {
    FILE* f = std::fopen(stamp_path(path).c_str(), "rb");
    if (!f) return false;
    char text[200];
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    Stamp s{};
    if (std::sscanf(text, STAMP_FORMAT, &s.size, &s.seconds, &s.nanoseconds, &s.checksum,
                    &s.format) != 5)
        return false;
    return s.size == now.size && s.seconds == now.seconds && s.nanoseconds == now.nanoseconds &&
           s.checksum == now.checksum && s.format == now.format;
}

// Best effort: without a stamp (a folder we may not write, say) every open verifies.
void stamp_write(const char* path, const Stamp& s) {
    char text[200];
    const int n = std::snprintf(text, sizeof text, STAMP_FORMAT, s.size, s.seconds, s.nanoseconds,
                                s.checksum, s.format);
    write_whole(stamp_path(path).c_str(), [&](int fd) { return write_all(fd, text, size_t(n)); },
                {});
}

// A table file mapped whole, its header checked against the size and the rule set.
struct Mapped {
    void* map = nullptr;
    size_t bytes = 0;
    TableHeader header{};
    const unsigned char* values = nullptr;
    uint64_t stored_sum = 0;
    struct stat st {};
};

void unmap(Mapped& m) {
    if (m.map) ::munmap(m.map, m.bytes);
    m = Mapped{};
}

// Reads the header and maps the file; `variant` -1 takes any rule set. Nothing of the values
// is read yet, nor their checksum.
bool map_table(const char* path, int variant, SolveIndex& x, Mapped& m, char* error,
               int error_size) {
    m = Mapped{};
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(error, error_size, N_("cannot open the table file"));
    const char* why = nullptr;
    TableHeader& h = m.header;
    if (::fstat(fd, &m.st) != 0 || !S_ISREG(m.st.st_mode))
        why = N_("cannot open the table file");
    else if (const ssize_t got = ::pread(fd, &h, sizeof h, 0);
             got < ssize_t(sizeof MAGIC) || std::memcmp(h.magic, MAGIC, 8) != 0)
        why = N_("not a table file");
    else if (got < ssize_t(sizeof h))
        why = N_("table file is cut short");
    else if (h.format != TABLE_FORMAT && h.format != TABLE_FORMAT_FLOAT)
        why = N_("table file of another format version");
    if (!why) {
        h.key[sizeof h.key - 1] = '\0';
        if (h.variant >= uint32_t(VARIANT_COUNT) ||
            std::strcmp(h.key, VARIANTS[h.variant].key) != 0 ||
            !solve_index_init(x, int(h.variant)))
            why = N_("table file of an unknown rule set");
        else if (variant >= 0 && int(h.variant) != variant)
            why = N_("table file of another rule set");
        else if (h.count != x.count)
            why = N_("table file's count does not match its rule set");
        else if (uint64_t(m.st.st_size) < file_bytes(h.format, h.count))
            why = N_("table file is cut short");
        else if (uint64_t(m.st.st_size) > file_bytes(h.format, h.count))
            why = N_("table file is too long");
    }
    if (!why) {
        m.bytes = size_t(m.st.st_size);
        m.map = ::mmap(nullptr, m.bytes, PROT_READ, MAP_SHARED, fd, 0);
        if (m.map == MAP_FAILED) {
            m.map = nullptr;
            why = N_("cannot map the table file");
        }
    }
    ::close(fd); // the mapping holds the file
    if (why) {
        m.bytes = 0;
        return fail(error, error_size, why);
    }
    m.values = static_cast<const unsigned char*>(m.map) + sizeof(TableHeader);
    std::memcpy(&m.stored_sum, m.values + h.count * value_bytes(h.format), sizeof m.stored_sum);
    return true;
}

bool values_verified(const Mapped& m) {
    // Read once from start to end: the kernel may read ahead and drop behind.
    ::madvise(m.map, m.bytes, MADV_SEQUENTIAL);
    const bool ok = values_checksum(m.header.format, m.values, m.header.count) == m.stored_sum;
    ::madvise(m.map, m.bytes, MADV_NORMAL);
    return ok;
}

bool file_verified(const char* path, const SolveIndex& x) {
    SolveIndex back;
    Mapped m;
    if (!map_table(path, x.variant, back, m, nullptr, 0)) return false;
    const bool ok = values_verified(m);
    unmap(m);
    return ok;
}

} // namespace

// ---- Table files -------------------------------------------------------------------------------

uint64_t table_checksum(const float* values, uint64_t count) {
    uint64_t h = FNV_OFFSET ^ count;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t w;
        std::memcpy(&w, &values[i], 4);
        h = (h ^ w) * FNV_PRIME;
    }
    return h;
}

uint64_t table_checksum_fixed(const uint16_t* values, uint64_t count) {
    FixedSum s = fixed_sum_begin(count);
    fixed_sum_add(s, reinterpret_cast<const unsigned char*>(values), count * sizeof(uint16_t));
    return fixed_sum_end(s);
}

uint16_t table_fixed(double value) {
    const double scaled = std::floor(value * 65536.0);
    return uint16_t(std::clamp(scaled, 0.0, 65535.0));
}

double table_unfixed(uint16_t fixed) {
    return (double(fixed) + 0.5) / 65536.0;
}

bool table_file_name(int variant, char* out, size_t out_size) {
    if (variant < 0 || variant >= VARIANT_COUNT) return false;
    const int n = std::snprintf(out, out_size, "perfect-%s.table", VARIANTS[variant].key);
    return n > 0 && size_t(n) < out_size;
}

bool table_write(const char* path, const SolveIndex& x, const std::vector<float>& table,
                 uint32_t format) {
    if (table.size() != x.count || (format != TABLE_FORMAT_FLOAT && format != TABLE_FORMAT))
        return false;
    TableHeader h{};
    std::memcpy(h.magic, MAGIC, 8);
    h.format = format;
    h.variant = uint32_t(x.variant);
    std::snprintf(h.key, sizeof h.key, "%s", VARIANTS[x.variant].key);
    h.count = x.count;
    uint64_t sum = 0;
    auto fill = [&](int fd) {
        if (!write_all(fd, &h, sizeof h)) return false;
        if (format == TABLE_FORMAT_FLOAT) {
            sum = table_checksum(table.data(), x.count);
            if (!write_all(fd, table.data(), x.count * sizeof(float))) return false;
        } else {
            // Converted a piece at a time, so a large table needs no second copy.
            std::vector<uint16_t> piece(std::min(WRITE_CHUNK, x.count));
            FixedSum s = fixed_sum_begin(x.count);
            for (uint64_t at = 0; at < x.count; at += WRITE_CHUNK) {
                const uint64_t n = std::min(WRITE_CHUNK, x.count - at);
                for (uint64_t i = 0; i < n; ++i) piece[i] = table_fixed(table[at + i]);
                const size_t bytes = n * sizeof(uint16_t);
                fixed_sum_add(s, reinterpret_cast<const unsigned char*>(piece.data()), bytes);
                if (!write_all(fd, piece.data(), bytes)) return false;
            }
            sum = fixed_sum_end(s);
        }
        return write_all(fd, &sum, sizeof sum);
    };
    // The file is read back from the disk's copy before it takes the real name; an older
    // stamp goes first, as it speaks of the file being replaced.
    auto check = [&](const char* temp) {
        ::unlink(stamp_path(path).c_str());
        return file_verified(temp, x);
    };
    if (!write_whole(path, fill, check)) return false;
    struct stat st {};
    if (::stat(path, &st) == 0) stamp_write(path, stamp_of(st, sum, format));
    return true;
}

bool table_read(const char* path, SolveIndex& x, std::vector<float>& table, char* error,
                int error_size, uint32_t* format) {
    Mapped m;
    if (!map_table(path, -1, x, m, error, error_size)) return false;
    if (!values_verified(m)) {
        unmap(m);
        return fail(error, error_size, N_("table file's checksum fails"));
    }
    table.resize(x.count);
    if (m.header.format == TABLE_FORMAT_FLOAT) {
        std::memcpy(table.data(), m.values, x.count * sizeof(float));
    } else {
        const auto* fixed = reinterpret_cast<const uint16_t*>(m.values);
        for (uint64_t i = 0; i < x.count; ++i) table[i] = float(table_unfixed(fixed[i]));
    }
    if (format) *format = m.header.format;
    unmap(m);
    return true;
}

// ---- Views -------------------------------------------------------------------------------------

bool table_open(const char* path, int variant, TableView& out, char* error, int error_size) {
    out = TableView{};
    Mapped m;
    if (!map_table(path, variant, out.index, m, error, error_size)) {
        out = TableView{};
        return false;
    }
    // The stamp is trusted rather than the values read: verifying a royal table takes far
    // longer than an open may, and the file was verified when the stamp was written. Only a
    // change that keeps the size, the time to the nanosecond and the checksum field slips by.
    const Stamp now = stamp_of(m.st, m.stored_sum, m.header.format);
    if (!stamp_matches(path, now)) {
        if (!values_verified(m)) {
            unmap(m);
            out = TableView{};
            return fail(error, error_size, N_("table file's checksum fails"));
        }
        stamp_write(path, now);
    }
    if (m.header.format == TABLE_FORMAT_FLOAT)
        out.floats = reinterpret_cast<const float*>(m.values);
    else
        out.fixed = reinterpret_cast<const uint16_t*>(m.values);
    out.map = m.map;
    out.map_bytes = m.bytes;
    return true;
}

void table_view_of(TableView& out, const SolveIndex& index, const float* values) {
    out = TableView{};
    out.index = index;
    out.floats = values;
}

void table_close(TableView& view) {
    if (view.map) ::munmap(view.map, view.map_bytes);
    view = TableView{};
}

bool table_ready(const TableView& view) {
    return view.fixed != nullptr || view.floats != nullptr;
}

double table_value(const TableView& view, uint64_t i) {
    return view.fixed ? table_unfixed(view.fixed[i]) : double(view.floats[i]);
}

namespace {

// A move's value by any store of the table's values: `value(i)` gives position i's.
template <typename Value>
double value_of_move(const SolveIndex& x, const Value& value, const Spot& s, int from, int roll) {
    SpotMove m;
    if (!spot_move(x.variant, s, from, roll, m)) return -1;
    if (m.won) return 1.0;
    if (m.again) return value(spot_rank(x, m.after));
    return 1.0 - value(spot_rank(x, spot_swap(m.after)));
}

template <typename Value> int best_move(const SolveIndex& x, const Value& value, const Game& game) {
    int moves[MAX_LEGAL];
    const int n = legal_moves(game, moves);
    const Spot s = spot_of(game);
    int best = -1;
    double top = -1;
    for (int i = 0; i < n; ++i) {
        const double v = value_of_move(x, value, s, moves[i], game.roll);
        if (v > top) {
            top = v;
            best = moves[i];
        }
    }
    return best;
}

} // namespace

double view_move_value(const TableView& view, const Spot& s, int from, int roll) {
    return value_of_move(
        view.index, [&](uint64_t i) { return table_value(view, i); }, s, from, roll);
}

int perfect_move(const TableView& view, const Game& game) {
    return best_move(
        view.index, [&](uint64_t i) { return table_value(view, i); }, game);
}

double move_value(const SolveIndex& x, const std::vector<float>& table, const Spot& s, int from,
                  int roll) {
    return value_of_move(
        x, [&](uint64_t i) { return double(table[i]); }, s, from, roll);
}

int perfect_move(const SolveIndex& x, const std::vector<float>& table, const Game& game) {
    return best_move(
        x, [&](uint64_t i) { return double(table[i]); }, game);
}
