#include "saves/saves.h"

#include <cjson/cJSON.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "i18n/i18n.h"

namespace {

constexpr long MAX_SAVE_BYTES = 1L << 20; // larger files are not ours; refuse before reading
constexpr int MAX_SQUARE = 16;            // the longest path of any rule set

constexpr const char* DEFAULT_NAMES[2] = {"Player 1", "Player 2"};

constexpr const char* NOT_A_SAVE = N_("not a Pellani save file");
constexpr const char* BAD_MOVE = N_("the save file holds a move that is not allowed");
constexpr const char* CANNOT_WRITE = N_("cannot write the save file");
constexpr const char* NO_MEMORY = N_("out of memory");

void set_error(char* error, size_t error_size, const char* text) {
    if (error && error_size > 0) snprintf(error, error_size, "%s", text);
}

// Length of the well-formed UTF-8 character at p (at most `room` bytes), 0 when none starts
// there: a stray continuation byte, a byte that never occurs in UTF-8, an overlong or
// surrogate form, or a character cut short.
size_t utf8_length(const unsigned char* p, size_t room) {
    const unsigned lead = p[0];
    if (lead < 0x80) return 1;
    size_t length;
    unsigned lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else
        return 0;
    if (length > room || p[1] < lo || p[1] > hi) return 0;
    for (size_t k = 2; k < length; k++)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return length;
}

// Copies at most max_bytes of text, keeping only whole, well-formed UTF-8 characters: one cut
// by the limit, or a byte that is no part of a character, is dropped. A broken character shows
// as garbage, in a written file it makes the JSON invalid UTF-8, and a copy of a copy must
// give the same text, so that a name survives any number of saves and loads.
void copy_text(char* out, size_t out_size, const char* text, size_t max_bytes) {
    if (max_bytes > out_size - 1) max_bytes = out_size - 1;
    const size_t n = strnlen(text, max_bytes);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    size_t kept = 0;
    for (size_t i = 0; i < n;) {
        const size_t length = utf8_length(in + i, n - i);
        if (length == 0) {
            i++;
            continue;
        }
        memcpy(out + kept, in + i, length);
        kept += length;
        i += length;
    }
    out[kept] = '\0';
}

// A JSON number that is a whole number from lo to hi, else fallback.
int whole_number(const cJSON* item, int lo, int hi, int fallback) {
    if (!cJSON_IsNumber(item)) return fallback;
    double v = item->valuedouble;
    if (!(v >= lo && v <= hi)) return fallback;
    int i = static_cast<int>(v);
    return i == v ? i : fallback;
}

// The seed as written: 1 to 16 hexadecimal digits, either case. Anything else reads as an
// absent seed, so a damaged seed never wraps round to some other value.
bool parse_seed(const char* text, uint64_t* out) {
    uint64_t value = 0;
    int digits = 0;
    for (const char* p = text; *p; p++) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            return false;
        if (value == 0 && d == 0) continue; // leading zeros
        if (++digits > 16) return false;
        value = value << 4 | static_cast<uint64_t>(d);
    }
    if (!*text) return false;
    *out = value;
    return true;
}

void read_player(const cJSON* item, int side, PlayerSetup* out, int* hints) {
    *out = PlayerSetup{};
    const cJSON* object = cJSON_IsObject(item) ? item : nullptr;
    *hints = whole_number(cJSON_GetObjectItem(object, "hints"), 0, MAX_MOVES, 0);
    const cJSON* name = cJSON_GetObjectItem(object, "name");
    const char* text = cJSON_IsString(name) ? name->valuestring : DEFAULT_NAMES[side];
    copy_text(out->name, sizeof out->name, text, NAME_TEXT_BYTES);
    out->computer = cJSON_IsTrue(cJSON_GetObjectItem(object, "computer")) ? 1 : 0;
    const cJSON* level = cJSON_GetObjectItem(object, "level");
    int index = cJSON_IsString(level) ? level_from_name(level->valuestring) : -1;
    out->level = index >= 0 ? index : 1;
    out->look = whole_number(cJSON_GetObjectItem(object, "look"), 0, 3, 0);
}

// Everything of a save but the game itself, checked and read leniently; false when the
// document is no save at all.
bool read_header(const cJSON* root, int* variant, PlayerSetup players[2], char saved[32],
                 int hints[2]) {
    const cJSON* marker = cJSON_GetObjectItem(root, "game");
    if (!cJSON_IsString(marker) || strcmp(marker->valuestring, "pellani") != 0) return false;
    const cJSON* list = cJSON_GetObjectItem(root, "players");
    if (!cJSON_IsArray(list) || cJSON_GetArraySize(list) != 2) return false;
    const cJSON* key = cJSON_GetObjectItem(root, "variant");
    if (!cJSON_IsString(key)) return false;
    *variant = variant_from_key(key->valuestring);
    if (*variant < 0) return false;
    const cJSON* stamp = cJSON_GetObjectItem(root, "saved");
    copy_text(saved, 32, cJSON_IsString(stamp) ? stamp->valuestring : "", 31);
    read_player(cJSON_GetArrayItem(list, 0), 0, &players[0], &hints[0]);
    read_player(cJSON_GetArrayItem(list, 1), 1, &players[1], &hints[1]);
    return true;
}

// Sets up the position a game from text began at; false when the key is not a position the
// rules accept. Without the key the game starts as a new one, first side as recorded.
bool start_game(const cJSON* root, int variant, uint64_t seed, Game* game) {
    const cJSON* position = cJSON_GetObjectItem(root, "position");
    if (!position || cJSON_IsNull(position)) {
        game_new(*game, variant, seed);
        game->turn = whole_number(cJSON_GetObjectItem(root, "first"), 1, 1, 0);
        return true;
    }
    const cJSON* light = cJSON_GetObjectItem(position, "light");
    const cJSON* dark = cJSON_GetObjectItem(position, "dark");
    const int turn = whole_number(cJSON_GetObjectItem(position, "turn"), 0, 1, -1);
    if (!cJSON_IsObject(position) || !cJSON_IsString(light) || !cJSON_IsString(dark) || turn < 0 ||
        !game_setup(*game, variant, light->valuestring, dark->valuestring, turn, ""))
        return false;
    game->seed = seed;
    return true;
}

// Rebuilds the game from its start, seed and moves; the error, or null. A move fails at the
// first that is malformed, illegal, or beyond the record's capacity.
const char* replay(const cJSON* root, int variant, Game* game, StartPosition* start) {
    uint64_t seed = 1;
    const cJSON* seed_item = cJSON_GetObjectItem(root, "seed");
    if (cJSON_IsString(seed_item) && !parse_seed(seed_item->valuestring, &seed)) seed = 1;
    if (!start_game(root, variant, seed, game)) return NOT_A_SAVE;
    start_position_of(*game, *start);

    const cJSON* moves = cJSON_GetObjectItem(root, "moves");
    if (moves && !cJSON_IsArray(moves)) return BAD_MOVE;
    int replayed = 0;
    for (const cJSON* move = moves ? moves->child : nullptr; move; move = move->next) {
        int roll, from;
        if (replayed >= MAX_MOVES || !cJSON_IsString(move) ||
            !move_parse(move->valuestring, &roll, &from))
            return BAD_MOVE;
        game->roll = roll;
        if (!game_play(*game, from == LOST_TURN ? -1 : from)) return BAD_MOVE;
        replayed++;
    }
    if (game->winner < 0)
        game->roll = whole_number(cJSON_GetObjectItem(root, "roll"), 0, 4, -1);
    else
        game->roll = -1;
    return nullptr;
}

// Reads an optional sign and decimal digits after optional white space, as "%d" does, but
// saturates instead of overflowing so that a long run of digits can never wrap into range.
bool read_int(const char** p, int* out) {
    const char* s = *p;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') s++;
    if (*s < '0' || *s > '9') return false;
    long value = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        value = value * 10 + (*s - '0');
        if (value > 1000000) value = 1000000;
    }
    *out = static_cast<int>(negative ? -value : value);
    *p = s;
    return true;
}

bool add_position(cJSON* root, const StartPosition* start) {
    if (!start || !start->set) return true;
    cJSON* position = cJSON_AddObjectToObject(root, "position");
    return position && cJSON_AddStringToObject(position, "light", start->light) &&
           cJSON_AddStringToObject(position, "dark", start->dark) &&
           cJSON_AddNumberToObject(position, "turn", start->turn);
}

// The squares of one side's pieces off the waiting pile, in position text.
void side_text(const Game& game, int side, char* out, size_t size) {
    size_t n = 0;
    out[0] = '\0';
    for (int square = 1; square < SQUARE_SLOTS; square++)
        for (int k = 0; k < game.squares[side][square] && n + 4 < size; k++)
            n += snprintf(out + n, size - n, n ? " %d" : "%d", square);
}

cJSON* build_document(const Game& game, const PlayerSetup players[2], const char* saved,
                      const StartPosition* start, const int* hints) {
    assert(game.variant >= 0 && game.variant < VARIANT_COUNT);
    assert(game.moves_played >= 0 && game.moves_played <= MAX_MOVES);
    cJSON* root = cJSON_CreateObject();
    if (!root) return nullptr;
    char seed[24];
    snprintf(seed, sizeof seed, "%llx", static_cast<unsigned long long>(game.seed));
    int first = game.moves_played > 0 ? game.move_sides[0] : game.turn;
    bool ok = cJSON_AddStringToObject(root, "game", "pellani") &&
              cJSON_AddNumberToObject(root, "version", 1) &&
              cJSON_AddStringToObject(root, "saved", saved ? saved : "") &&
              cJSON_AddNumberToObject(root, "moves_played", game.moves_played) &&
              cJSON_AddStringToObject(root, "variant", VARIANTS[game.variant].key);
    cJSON* list = ok ? cJSON_AddArrayToObject(root, "players") : nullptr;
    ok = list != nullptr;
    for (int side = 0; ok && side < 2; side++) {
        const PlayerSetup& p = players[side];
        char name[sizeof p.name];
        copy_text(name, sizeof name, p.name, sizeof p.name - 1);
        // Out-of-range levels play as the nearest level, so they are stored as that one.
        int level = p.level < 0 ? 0 : p.level >= LEVEL_COUNT ? LEVEL_COUNT - 1 : p.level;
        cJSON* object = cJSON_CreateObject();
        if (!object || !cJSON_AddItemToArray(list, object)) {
            cJSON_Delete(object);
            ok = false;
            break;
        }
        ok = cJSON_AddStringToObject(object, "name", name) &&
             cJSON_AddBoolToObject(object, "computer", p.computer != 0) &&
             cJSON_AddStringToObject(object, "level", LEVEL_NAMES[level]) &&
             cJSON_AddNumberToObject(object, "look", p.look);
        // Hints asked for, for the review; left out at none, so older files stay as they were.
        if (ok && hints && hints[side] > 0)
            ok = cJSON_AddNumberToObject(object, "hints", hints[side]) != nullptr;
    }
    ok = ok && cJSON_AddStringToObject(root, "seed", seed) &&
         cJSON_AddNumberToObject(root, "first", first) && add_position(root, start);
    cJSON* moves = ok ? cJSON_AddArrayToObject(root, "moves") : nullptr;
    ok = moves != nullptr;
    for (int i = 0; ok && i < game.moves_played; i++) {
        char text[8];
        move_text(game.move_log[i].roll, game.move_log[i].from, text);
        ok = cJSON_AddItemToArray(moves, cJSON_CreateString(text));
    }
    ok = ok && cJSON_AddNumberToObject(root, "roll", game.roll);
    if (!ok) {
        cJSON_Delete(root);
        return nullptr;
    }
    return root;
}

// Names tried for one write's temporary file before giving up: each taken name is another
// writer's (or a crashed run's), and the next count gives a new one.
constexpr int TEMPORARY_TRIES = 100;

// Opens a temporary file of this write's own beside path, "<path>.<process>-<count>.tmp",
// created exclusively: two running copies of the game (or two writes of one) never write
// into one file, and neither can rename the other's half-written text into place. The same
// folder keeps the rename atomic. Null with errno set when none could be made.
FILE* create_temporary(const char* path, char* temp, size_t temp_size) {
    static std::atomic<unsigned> count{0};
#ifdef _WIN32
    const long process = long(_getpid());
#else
    const long process = long(getpid());
#endif
    for (int attempt = 0; attempt < TEMPORARY_TRIES; attempt++) {
        const unsigned n = count.fetch_add(1, std::memory_order_relaxed);
        const int length = snprintf(temp, temp_size, "%s.%ld-%u.tmp", path, process, n);
        if (length < 0 || size_t(length) >= temp_size) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
#ifdef _WIN32
        const int fd =
            _open(temp, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr; // no folder, no permission: every name would fail alike
        }
#ifdef _WIN32
        FILE* file = _fdopen(fd, "wb");
#else
        FILE* file = fdopen(fd, "wb");
#endif
        if (!file) {
            const int why = errno;
#ifdef _WIN32
            _close(fd);
#else
            close(fd);
#endif
            remove(temp);
            errno = why;
        }
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

// Puts the written data on the disk, so that a crash after the rename finds the new file
// whole rather than an empty one under the target name.
bool flush_to_disk(FILE* file) {
    if (fflush(file) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Replaces target by source in one step: the target is never missing, whatever happens.
bool replace_file(const char* source, const char* target) {
#ifdef _WIN32
    return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return rename(source, target) == 0;
#endif
}

} // namespace

bool file_write_whole(const char* path, const char* text, size_t size) {
    if (!path[0]) { // its temporary file would land in the working folder
        errno = ENOENT;
        return false;
    }
    char temp[4096];
    FILE* file = create_temporary(path, temp, sizeof temp);
    if (!file) return false; // nothing was made
    bool ok = fwrite(text, 1, size, file) == size && flush_to_disk(file);
    int why = ok ? 0 : errno; // of the first step that failed
    if (fclose(file) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (ok && !replace_file(temp, path)) {
        ok = false;
        why = errno;
    }
    if (!ok) {
        remove(temp); // ours alone: it was created exclusively
        errno = why;
    }
    return ok;
}

char* save_print(const Game& game, const PlayerSetup players[2], const char* saved,
                 const StartPosition* start, const int* hints) {
    cJSON* root = build_document(game, players, saved, start, hints);
    char* text = root ? cJSON_Print(root) : nullptr;
    cJSON_Delete(root);
    return text;
}

void save_print_free(char* text) {
    cJSON_free(text);
}

bool save_write(const char* path, const Game& game, const PlayerSetup players[2], const char* saved,
                char* error, size_t error_size, const StartPosition* start, const int* hints) {
    char* text = save_print(game, players, saved, start, hints);
    if (!text) {
        set_error(error, error_size, NO_MEMORY);
        return false;
    }
    bool ok = file_write_whole(path, text, strlen(text));
    cJSON_free(text);
    if (!ok) set_error(error, error_size, CANNOT_WRITE);
    return ok;
}

bool save_read_text(const char* text, size_t size, Game& game, PlayerSetup players[2],
                    SaveSummary* summary, char* error, size_t error_size) {
    if (!text || size == 0 || size > static_cast<size_t>(MAX_SAVE_BYTES)) {
        set_error(error, error_size, NOT_A_SAVE);
        return false;
    }
    cJSON* root = cJSON_ParseWithLength(text, size);
    int variant = -1;
    PlayerSetup read_players[2];
    char saved[32];
    int hints[2] = {0, 0};
    if (!root || !read_header(root, &variant, read_players, saved, hints)) {
        cJSON_Delete(root);
        set_error(error, error_size, NOT_A_SAVE);
        return false;
    }
    Game* scratch = new (std::nothrow) Game; // too large for some threads' stacks
    if (!scratch) {
        cJSON_Delete(root);
        set_error(error, error_size, NOT_A_SAVE);
        return false;
    }
    StartPosition start;
    const char* failure = replay(root, variant, scratch, &start);
    cJSON_Delete(root);
    if (failure) {
        delete scratch;
        set_error(error, error_size, failure);
        return false;
    }
    game = *scratch;
    players[0] = read_players[0];
    players[1] = read_players[1];
    if (summary) {
        memcpy(summary->saved, saved, sizeof saved);
        summary->moves = scratch->moves_played;
        summary->variant = variant;
        summary->players[0] = read_players[0];
        summary->players[1] = read_players[1];
        summary->start = start;
        summary->hints[0] = hints[0];
        summary->hints[1] = hints[1];
    }
    delete scratch;
    return true;
}

bool save_read(const char* path, Game& game, PlayerSetup players[2], SaveSummary* summary,
               char* error, size_t error_size) {
    FILE* file = fopen(path, "rb");
    long size = -1;
    if (file && fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (!file || size <= 0 || size > MAX_SAVE_BYTES || fseek(file, 0, SEEK_SET) != 0) {
        if (file) fclose(file);
        set_error(error, error_size, NOT_A_SAVE);
        return false;
    }
    char* text = new (std::nothrow) char[size + 1];
    bool ok = text && fread(text, 1, size, file) == static_cast<size_t>(size);
    fclose(file);
    if (!ok) {
        delete[] text;
        set_error(error, error_size, NOT_A_SAVE);
        return false;
    }
    text[size] = '\0';
    ok = save_read_text(text, size, game, players, summary, error, error_size);
    delete[] text;
    return ok;
}

void move_text(int roll, int from, char out[8]) {
    if (from == LOST_TURN)
        snprintf(out, 8, "%d/-", roll);
    else
        snprintf(out, 8, "%d/%d", roll, from);
}

bool move_parse(const char* text, int* roll, int* from) {
    if (!text) return false;
    const char* p = text;
    int t, f;
    if (!read_int(&p, &t) || *p != '/' || t < 0 || t > 4) return false;
    p++;
    if (strcmp(p, "-") == 0) {
        f = LOST_TURN;
    } else if (!read_int(&p, &f) || f < 0 || f > MAX_SQUARE) {
        return false;
    }
    *roll = t;
    *from = f;
    return true;
}

int level_from_name(const char* text) {
    if (!text) return -1;
    size_t n = strlen(text);
    for (int i = 0; i < LEVEL_COUNT; i++) {
        const char* name = LEVEL_NAMES[i];
        if (strlen(name) != n) continue;
        size_t k = 0;
        while (k < n && (static_cast<unsigned char>(text[k]) | 0x20) ==
                            (static_cast<unsigned char>(name[k]) | 0x20))
            k++;
        if (k == n) return i;
    }
    return -1;
}

void start_position_of(const Game& game, StartPosition& out) {
    out = StartPosition{};
    side_text(game, SIDE_LIGHT, out.light, sizeof out.light);
    side_text(game, SIDE_DARK, out.dark, sizeof out.dark);
    out.turn = game.turn;
    out.set = out.light[0] || out.dark[0];
}
