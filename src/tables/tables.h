#pragma once
// The game's perfect-play tables: for each rule set, the table it can read (a view opened
// from the data folder's "tables" folder, else from the installed one), or why it has none,
// and the one computation that may run at a time to make a missing one.
//
// A `Tables` record is plain data the main thread owns (the App holds one; zero is a valid
// record with nothing found); the open views, the indexes and the running computation are
// the module's own, behind `store`, made on first need and freed by tables_shutdown. The
// computation runs on a thread of its own at the lowest priority: solve_table into values in
// memory, then table_write into the data folder's tables, whole or not at all. The main thread sees
// how far it has come, and its end, only through `tables_poll`, which reads the job's
// atomics; nothing else is shared. A file that is refused is never used; its state says why.
// No SDL.

#include <cstdint>

#include "i18n/i18n.h"
#include "rules/rules.h"

struct SolveIndex;
struct TableView;

constexpr int TABLES_PATH_BYTES = 1100; // a folder or a file of tables, with the terminator
constexpr int TABLES_REASON_BYTES = 160;
// Why the browser build computes no table (it has no threads, and a page little memory).
constexpr const char* TABLES_NOT_IN_BROWSER =
    N_("Not offered in the browser: computing needs threads and gigabytes of memory");

enum TableState : int {
    TABLE_MISSING = 0, // no file found: it can be computed
    TABLE_COMPUTING,   // being computed now
    TABLE_READY,       // a view is open: perfect play is there
    TABLE_REFUSED,     // a file was found and refused (`reason`); it can be computed again
};

struct RuleTable {
    int state;                        // TableState
    char reason[TABLES_REASON_BYTES]; // why a file was refused, or why a computation failed
};

struct TableStore; // the views, indexes and computation: the tables module's own

struct Tables {
    char own_dir[TABLES_PATH_BYTES];       // the data folder's tables/, with a trailing '/';
                                           // empty: nothing is computed or found there
    char installed_dir[TABLES_PATH_BYTES]; // the installed tables/, with a trailing '/', or ""
    char meminfo[TABLES_PATH_BYTES];       // where free memory is read ("/proc/meminfo", or
                                           // the file $PELLANI_MEMINFO names, for tests)
    int min_home;        // 0: whole tables; more solves only the fullest layers (tests)
    int threads;         // the computation's solving threads
    double share;        // of the running computation, 0..1, as last polled
    double seconds_left; // its estimate, negative while unknown
    int computing;       // 1 + the rule set being computed; 0 none (a zero record is valid)
    int cancelling;      // cancel asked; the thread has not ended yet
    int held;            // the computation waits: the frame's picture moves
    TableStore* store;   // made on first need; null: nothing open, nothing running
    RuleTable rules[VARIANT_COUNT];
};

// ---- Finding ---------------------------------------------------------------------------------

bool tables_init(Tables& tables, const char* data_dir,
                 const char* asset_root);      // folders from the data folder and the asset root
                                               // (either may be ""), then every rule set looked
                                               // for; false when a folder does not fit
void tables_find(Tables& tables, int variant); // opens the rule set's table from the data
                                               // folder's tables, else the installed ones
bool tables_ready(const Tables& tables, int variant);            // perfect play can be had
const TableView* tables_view(const Tables& tables, int variant); // the open view, or null
void tables_use_view(Tables& tables, int variant,
                     const TableView& view); // a view made elsewhere (values in memory, in
                                             // tests) as the rule set's ready table; not closed

// ---- Computing ---------------------------------------------------------------------------------

const SolveIndex& tables_index(Tables& tables, int variant); // made on first need
uint64_t tables_file_bytes(Tables& tables, int variant);     // the written file, near enough
uint64_t tables_memory_needed(Tables& tables, int variant);  // peak of its computation
double tables_minutes(Tables& tables, int variant);          // its computation, foretold
uint64_t tables_memory_free(const Tables& tables);           // MemAvailable, in bytes; 0 unknown
uint64_t meminfo_available(const char* text);           // MemAvailable of /proc/meminfo's text,
                                                        // in bytes; 0 when it has none
bool tables_memory_enough(Tables& tables, int variant); // the machine has what it needs (or
                                                        // cannot say)
bool tables_start(Tables& tables, int variant, char* why,
                  int why_size);    // begins computing; false (why says) while another runs,
                                    // without a folder, or with too little memory
void tables_cancel(Tables& tables); // asks the computation to stop; tables_poll sees it end
void tables_hold(Tables& tables,
                 bool hold); // while the picture moves the computation waits between short
                             // pieces of work, so that it takes no memory bandwidth from frames
bool tables_poll(Tables& tables);     // progress and the end of a computation (its file then
                                      // opened); true while one runs: the frame wakes for it
void tables_shutdown(Tables& tables); // stops and joins the computation, closes every view
