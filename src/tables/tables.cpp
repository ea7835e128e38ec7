// The game's perfect-play tables: finding them, and computing a missing one in the
// background. See tables.h for the contract.

#include "tables/tables.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "ai/ai.h"
#include "i18n/i18n.h"
#include "solve/solve.h"

// The running computation: the thread writes only these atomics and its own values; the
// main thread reads them in tables_poll and joins it once `finished` is set.
struct TableJob {
    // Must be joined before the job is deleted, as destroying a joinable std::thread ends the
    // program; tables_poll and tables_shutdown both do so.
    std::thread thread;
    std::atomic<bool> cancel{false};
    std::atomic<bool> hold{false}; // the frame animates: the solving threads wait
    std::atomic<bool> finished{false};
    std::atomic<int> result{0}; // 1 written, 0 cancelled, -1 not written
    std::atomic<double> share{0.0};
    std::atomic<double> seconds_left{-1.0};
    // Points into the TableStore, which therefore has to outlive the thread.
    const SolveIndex* index = nullptr; // the rule set's, in Tables: left alone while this runs
    int min_home = 0, threads = 1;
    char dir[TABLES_PATH_BYTES] = "";
    char path[TABLES_PATH_BYTES] = "";
};

// Made by store_of on first need and deleted by tables_shutdown, so Tables itself carries only a
// pointer that may be null.
struct TableStore {
    TableView views[VARIANT_COUNT];    // open while the rule set is TABLE_READY
    bool borrowed[VARIANT_COUNT] = {}; // given by tables_use_view: not ours to close
    bool index_made[VARIANT_COUNT] = {};
    SolveIndex indexes[VARIANT_COUNT]; // made on first need
    TableJob* job = nullptr;           // the running computation, or null
};

namespace {

// The same bound on each layer's error as pellani-solve's, so the game's table is the tool's.
constexpr double SOLVE_TOLERANCE = 1e-9;
constexpr const char* MEMINFO = "/proc/meminfo";

// On failure out is left empty, which the callers read as "no such path". snprintf returns the
// length it wanted: "data/" and "tables/" want 12 characters, so a size of 12 is refused and 13
// fits. An empty b makes this a bounded copy.
bool join_path(char* out, size_t size, const char* a, const char* b) {
    const int n = std::snprintf(out, size, "%s%s", a, b);
    if (n < 0 || size_t(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool file_exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

// The frame's thread must not wait for the computation's: the lowest priority there is,
// which the solver's own threads inherit.
void lower_priority() {
#ifdef __linux__
    sched_param param{};
    sched_setscheduler(0, SCHED_IDLE, &param); // 0: this thread alone
    // Linux keeps the nice value per thread, so a thread ID here changes this thread alone.
    // Neither call's result is checked: if refused, the computation merely runs at a higher
    // priority.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);
#endif
}

// Runs on the job's own thread and touches the job alone, never Tables, so the main thread needs
// no lock for its own fields.
void compute(TableJob& job) {
    lower_priority();
    std::vector<float> values;
    const bool solved = solve_table(
        *job.index, values, job.min_home, job.threads, SOLVE_TOLERANCE, nullptr,
        [&job](const SolveProgress& p) {
            job.share.store(p.share);
            job.seconds_left.store(p.seconds_left);
        },
        &job.cancel, &job.hold);
    int result = 0;
    if (solved) {
        // An existing folder is the usual case, not an error. mkdir makes just the last level, so
        // the data folder itself must already be there.
        if (mkdir(job.dir, 0755) != 0 && errno != EEXIST)
            result = -1;
        else
            result = table_write(job.path, *job.index, values) ? 1 : -1;
    }
    job.result.store(result);
    job.finished.store(true); // after the result and the file
}

// Decimal units: 2,500,000,000 bytes show as 2.5.
double gigabytes(uint64_t bytes) {
    return double(bytes) / 1e9;
}

TableStore& store_of(Tables& tables) {
    if (!tables.store) tables.store = new TableStore;
    return *tables.store;
}

// Unlike store_of this never makes a store, so it also serves callers that only ask.
TableJob* job_of(const Tables& tables) {
    return tables.store ? tables.store->job : nullptr;
}

// A borrowed view is forgotten without table_close. Resetting both entries returns the slot to its
// initial state, ready for table_open or another borrowed view.
void close_view(TableStore& store, int variant) {
    if (!store.borrowed[variant]) table_close(store.views[variant]);
    store.views[variant] = TableView{};
    store.borrowed[variant] = false;
}

} // namespace

// ---- Finding ---------------------------------------------------------------------------------

bool tables_init(Tables& tables, const char* data_dir, const char* asset_root) {
    tables.computing = 0;
    tables.threads = threads_for(usable_cores() - 1, usable_cores()); // one core for the game
    // A test pins the free memory the program believes it has: a screenshot must not hang
    // on the machine's.
    const char* meminfo = std::getenv("PELLANI_MEMINFO");
    join_path(tables.meminfo, sizeof tables.meminfo, meminfo && meminfo[0] ? meminfo : MEMINFO, "");
    bool fits = true;
    tables.own_dir[0] = tables.installed_dir[0] = '\0';
    // data_dir must bring its own trailing slash, while asset_root gets one here: "data/" gives
    // "data/tables/" and "game" gives "game/tables/".
    if (data_dir && data_dir[0])
        fits = join_path(tables.own_dir, sizeof tables.own_dir, data_dir, "tables/");
    // The join stands before "&& fits" so that it runs even when the first folder's path was too
    // long. A folder that does not fit stays empty, and tables_find passes over it.
    if (asset_root && asset_root[0])
        fits =
            join_path(tables.installed_dir, sizeof tables.installed_dir, asset_root, "/tables/") &&
            fits;
    for (int v = 0; v < VARIANT_COUNT; ++v) tables_find(tables, v);
    return fits;
}

// Tries the player's own folder first, then the installed one, and stops at the first file that
// opens. A refused file does not end the search, so a good installed table can still stand in for
// a damaged own one.
void tables_find(Tables& tables, int variant) {
    if (variant < 0 || variant >= VARIANT_COUNT) return;
    RuleTable& rule = tables.rules[variant];
    // The running job owns this state until tables_poll ends it.
    if (rule.state == TABLE_COMPUTING) return;
    TableStore& store = store_of(tables);
    close_view(store, variant);
    rule.state = TABLE_MISSING;
    rule.reason[0] = '\0';
    char name[64];
    if (!table_file_name(variant, name, sizeof name)) return;
    for (const char* dir : {tables.own_dir, tables.installed_dir}) {
        char path[TABLES_PATH_BYTES];
        if (!dir[0] || !join_path(path, sizeof path, dir, name) || !file_exists(path)) continue;
        char error[TABLES_REASON_BYTES] = "";
        if (table_open(path, variant, store.views[variant], error, sizeof error)) {
            rule.state = TABLE_READY;
            rule.reason[0] = '\0';
            return;
        }
        std::fprintf(stderr, "pellani: %s refused: %s\n", path, error);
        // Keeps the first refusal only: with both files bad, reason holds the own folder's error,
        // while stderr gets both.
        if (rule.state != TABLE_REFUSED) {
            rule.state = TABLE_REFUSED;
            std::snprintf(rule.reason, sizeof rule.reason, "%s", error);
        }
    }
}

bool tables_ready(const Tables& tables, int variant) {
    return variant >= 0 && variant < VARIANT_COUNT && tables.store &&
           tables.rules[variant].state == TABLE_READY && table_ready(tables.store->views[variant]);
}

// The pointer leads into the store and goes stale when the slot is closed or refilled, as by
// tables_find, tables_use_view or tables_shutdown.
const TableView* tables_view(const Tables& tables, int variant) {
    return tables_ready(tables, variant) ? &tables.store->views[variant] : nullptr;
}

// The caller remains the owner, so whatever the view refers to must last until the slot is
// replaced or shut down.
void tables_use_view(Tables& tables, int variant, const TableView& view) {
    if (variant < 0 || variant >= VARIANT_COUNT || tables.rules[variant].state == TABLE_COMPUTING)
        return;
    TableStore& store = store_of(tables);
    close_view(store, variant);
    store.views[variant] = view;
    store.borrowed[variant] = true;
    tables.rules[variant].state = TABLE_READY;
    tables.rules[variant].reason[0] = '\0';
}

// ---- Computing ---------------------------------------------------------------------------------

const SolveIndex& tables_index(Tables& tables, int variant) {
    TableStore& store = store_of(tables);
    // A failed init leaves the flag false, so the next call tries again and tables_start can tell
    // that the index is unusable. variant must already be in range.
    if (!store.index_made[variant])
        store.index_made[variant] = solve_index_init(store.indexes[variant], variant);
    return store.indexes[variant];
}

uint64_t tables_file_bytes(Tables& tables, int variant) {
    return tables_index(tables, variant).count * sizeof(uint16_t); // the header is a trifle
}

uint64_t tables_memory_needed(Tables& tables, int variant) {
    return solve_peak_bytes(tables_index(tables, variant));
}

double tables_minutes(Tables& tables, int variant) {
    return solve_seconds_estimate(tables_index(tables, variant), tables.threads) / 60.0;
}

// The kernel gives this figure in kB: "MemAvailable: 2048 kB" yields 2048 * 1024 = 2097152 bytes.
// strtoull skips the blanks and stops at the unit. A missing line yields 0, meaning unknown.
uint64_t meminfo_available(const char* text) {
    const char* line = text ? std::strstr(text, "MemAvailable:") : nullptr;
    if (!line) return 0;
    char* end = nullptr;
    const unsigned long long kb = std::strtoull(line + std::strlen("MemAvailable:"), &end, 10);
    return uint64_t(kb) * 1024;
}

uint64_t tables_memory_free(const Tables& tables) {
    FILE* f = tables.meminfo[0] ? std::fopen(tables.meminfo, "rb") : nullptr;
    if (!f) return 0;
    char text[8192];
    // One byte is kept back for the terminator that strstr relies on; text beyond 8191 bytes is
    // not looked at.
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    return meminfo_available(text);
}

bool tables_memory_enough(Tables& tables, int variant) {
    const uint64_t free = tables_memory_free(tables);
    // Unknown free memory does not block a computation; only a known shortage does.
    return free == 0 || free >= tables_memory_needed(tables, variant);
}

// Each check and the thread's start come before any change to the rule's state or the progress
// fields, so a refusal leaves those as they were and puts the cause in why.
bool tables_start(Tables& tables, int variant, char* why, int why_size) {
    auto refuse = [&](const char* text) {
        std::snprintf(why, size_t(why_size), "%s", text);
        return false;
    };
#ifdef __EMSCRIPTEN__
    return refuse(TABLES_NOT_IN_BROWSER);
#endif
    if (variant < 0 || variant >= VARIANT_COUNT) return refuse(N_("No such rule set"));
    // One job at a time for all rule sets together.
    if (job_of(tables)) return refuse(N_("Another table is being computed"));
    RuleTable& rule = tables.rules[variant];
    if (rule.state == TABLE_READY) return refuse(N_("The table is ready"));
    if (!tables.own_dir[0]) return refuse(N_("No data folder to keep it in"));
    if (!tables_memory_enough(tables, variant)) {
        i18n_format(why, why_size, tr("Needs %.1f GB of memory, %.1f GB free"),
                    gigabytes(tables_memory_needed(tables, variant)),
                    gigabytes(tables_memory_free(tables)));
        return false;
    }
    const SolveIndex& index = tables_index(tables, variant);
    TableStore& store = store_of(tables);
    if (!store.index_made[variant]) return refuse(N_("No such rule set"));
    auto* job = new TableJob;
    char name[64];
    if (!table_file_name(variant, name, sizeof name) ||
        !join_path(job->path, sizeof job->path, tables.own_dir, name)) {
        delete job;
        return refuse(N_("The data folder's path is too long"));
    }
    join_path(job->dir, sizeof job->dir, tables.own_dir, "");
    job->index = &index;
    job->min_home = tables.min_home;
    job->threads = tables.threads < 1 ? 1 : tables.threads;
    // Set before the thread exists, so a job started during an animation finds the hold already in
    // place.
    job->hold.store(tables.held != 0);
    try {
        job->thread = std::thread(compute, std::ref(*job));
    } catch (const std::system_error&) {
        // The job is not yet in the store and its thread never started, so deleting it is all the
        // clean-up needed.
        delete job;
        return refuse(N_("No thread to compute on"));
    }
    close_view(store, variant); // a refused file's view was never open; this keeps it so
    rule.state = TABLE_COMPUTING;
    rule.reason[0] = '\0';
    store.job = job;
    // Shifted by one so that 0 can mean no computation: variant 2 is stored as 3, and tables_poll
    // subtracts the 1 again.
    tables.computing = 1 + variant;
    tables.cancelling = 0;
    tables.share = 0;
    tables.seconds_left = -1;
    return true;
}

void tables_cancel(Tables& tables) {
    TableJob* job = job_of(tables);
    if (!job) return;
    // Only a request: the job and its TABLE_COMPUTING state stay until tables_poll sees the thread
    // finished.
    job->cancel.store(true);
    tables.cancelling = 1;
}

void tables_hold(Tables& tables, bool hold) {
    // Remembered even with no job running, for tables_start to pass on to the next one.
    tables.held = hold ? 1 : 0;
    if (TableJob* job = job_of(tables)) job->hold.store(hold);
}

// Has to be called repeatedly while a job runs, for nothing else collects a finished one. True
// means still running; false means there was no job or it has just been collected.
bool tables_poll(Tables& tables) {
    TableJob* job = job_of(tables);
    if (!job) return false;
    tables.share = job->share.load();
    tables.seconds_left = job->seconds_left.load();
    if (!job->finished.load()) return true;
    // finished is the thread's last store, so this join hardly waits.
    job->thread.join();
    const int variant = tables.computing - 1;
    const int result = job->result.load();
    char path[TABLES_PATH_BYTES];
    // Copied out because the message below needs the path after the job is gone.
    join_path(path, sizeof path, job->path, "");
    delete job;
    tables.store->job = nullptr;
    tables.computing = 0;
    tables.cancelling = 0;
    RuleTable& rule = tables.rules[variant];
    // Leaves TABLE_COMPUTING first, since tables_find returns at once in that state.
    rule.state = TABLE_MISSING;
    tables_find(tables, variant);
    // The write error is shown only if the search found no file at all; a cancelled job has result
    // 0 and ends as plainly missing.
    if (result < 0 && rule.state == TABLE_MISSING) {
        std::fprintf(stderr, "pellani: could not write %s\n", path);
        std::snprintf(rule.reason, sizeof rule.reason, "%s", N_("Could not write the file"));
    }
    return false;
}

void tables_shutdown(Tables& tables) {
    TableStore* store = tables.store;
    tables.computing = 0;
    tables.cancelling = 0;
    for (RuleTable& rule : tables.rules) rule.state = TABLE_MISSING;
    if (!store) return;
    if (store->job) {
        // Cancel, then join, then delete: the thread still reads the job and an index in the
        // store, so neither may go before it has ended. This call blocks until then.
        store->job->cancel.store(true);
        store->job->thread.join();
        delete store->job;
    }
    for (int v = 0; v < VARIANT_COUNT; ++v) close_view(*store, v);
    delete store;
    tables.store = nullptr;
}
