// Reading saves from memory: one table of good, odd and hostile documents with the expected
// result, and for every failure a check that the caller's game and players were not touched.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures.h"

namespace {

using namespace fixtures;

// Light enters on 3; dark enters on the rosette 4, throws again and goes on to 6; light
// loses a turn with a 0; dark has thrown 2 and not played it yet.
constexpr const char* BASE = R"({
  "game": "pellani",
  "version": 1,
  "saved": "2026-12-30 04:50",
  "moves_played": 4,
  "variant": "royal",
  "players": [
    {"name": "Ann", "computer": false, "level": "Easy", "look": 2},
    {"name": "Computer", "computer": true, "level": "Expert", "look": 1}
  ],
  "seed": "2a",
  "first": 0,
  "moves": ["3/0", "4/0", "2/4", "0/-"],
  "roll": 2
})";

using Edit = std::function<void(cJSON*)>;

// BASE with a change applied, printed compactly.
std::string edit(const Edit& change) {
    // This function owns the tree. A change edits it in place, and whatever it attaches is
    // released together with the root, so a change must not keep or free items it has added.
    cJSON* root = cJSON_Parse(BASE);
    change(root);
    // The printed text is an allocation separate from the tree, so it is copied into the string
    // and freed on its own.
    char* text = cJSON_PrintUnformatted(root);
    std::string out = text;
    cJSON_free(text);
    cJSON_Delete(root);
    return out;
}

// Takes over the item. An existing member is replaced where it stands, because
// cJSON_AddItemToObject would append a second member with the same key and leave the old one in
// front of it.
void put(cJSON* object, const char* key, cJSON* item) {
    if (cJSON_GetObjectItemCaseSensitive(object, key))
        cJSON_ReplaceItemInObjectCaseSensitive(object, key, item);
    else
        cJSON_AddItemToObject(object, key, item);
}

Edit set(const char* key, std::function<cJSON*()> make) {
    // The item is made when the edit runs, not when it is built, so each tree gets an item of its
    // own to free. The captures are copies, since the edit outlives this call; key is copied as a
    // pointer and needs storage that lasts, such as a literal.
    return [=](cJSON* root) { put(root, key, make()); };
}

Edit drop(const char* key) {
    return [=](cJSON* root) { cJSON_DeleteItemFromObjectCaseSensitive(root, key); };
}

Edit set_player(int side, const char* key, std::function<cJSON*()> make) {
    // An empty make, passed as nullptr, removes the key instead of setting it. The side is an
    // index into the players array: 0 for light, 1 for dark.
    return [=](cJSON* root) {
        cJSON* p = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(root, "players"), side);
        if (make)
            put(p, key, make());
        else
            cJSON_DeleteItemFromObjectCaseSensitive(p, key);
    };
}

// Captures the pointer, not the characters, so the text must still exist when the maker is called;
// cJSON_CreateString then copies it into the item.
std::function<cJSON*()> str(const char* s) {
    return [=] { return cJSON_CreateString(s); };
}
// Takes a double so that rows can also ask for values that are no whole number, such as a roll of
// 1.5 or a look of 2.5.
std::function<cJSON*()> num(double v) {
    return [=] { return cJSON_CreateNumber(v); };
}

// Returns an object attached to nothing. The caller has to hand it to put, directly or through
// set, which makes the tree its owner.
cJSON* position(const char* light, const char* dark, int turn) {
    cJSON* p = cJSON_CreateObject();
    cJSON_AddStringToObject(p, "light", light);
    cJSON_AddStringToObject(p, "dark", dark);
    cJSON_AddNumberToObject(p, "turn", turn);
    return p;
}

// A throw of 0 allows no move, so a list of these is legal from the start and moves no piece. That
// makes it a cheap way to reach an exact number of moves.
cJSON* lost_turns(int count) {
    cJSON* list = cJSON_CreateArray();
    for (int i = 0; i < count; i++) cJSON_AddItemToArray(list, cJSON_CreateString("0/-"));
    return list;
}

cJSON* move_list(std::initializer_list<const char*> moves) {
    cJSON* list = cJSON_CreateArray();
    for (const char* m : moves) cJSON_AddItemToArray(list, cJSON_CreateString(m));
    return list;
}

// A game played to its end, written as seed, first side and moves.
Edit finished_game(const char* roll) {
    // With Stop::finished the turn count of 0 is ignored and play goes on until there is a winner.
    // The fixed seed 99 gives the same game in each row that uses this edit.
    return [=](cJSON* root) {
        Game g;
        random_game(g, VARIANT_TWENTY, 99, 0, Stop::finished);
        char seed[24], text[8];
        // A 64-bit seed needs at most 16 hex digits and a terminator, which fits in 24 bytes. The
        // cast gives the argument the exact type that "%llx" expects.
        snprintf(seed, sizeof seed, "%llx", static_cast<unsigned long long>(g.seed));
        cJSON* list = cJSON_CreateArray();
        for (int i = 0; i < g.moves_played; i++) {
            move_text(g.move_log[i].roll, g.move_log[i].from, text);
            cJSON_AddItemToArray(list, cJSON_CreateString(text));
        }
        put(root, "variant", cJSON_CreateString("twenty"));
        put(root, "seed", cJSON_CreateString(seed));
        // The file stores only who began, and the replay works out the other turns. Taking the
        // side of the first recorded move makes the replay start as the played game did.
        put(root, "first", cJSON_CreateNumber(g.move_sides[0]));
        put(root, "moves", list);
        // The roll comes in as JSON text and is parsed into an item, so "3" and "-1" both become
        // numbers.
        put(root, "roll", cJSON_Parse(roll));
    };
}

// White space after a JSON document is allowed, so trailing spaces set the size without changing
// the content. The size must not be below the length of BASE, or resize would cut the document.
std::string padded(size_t size) {
    std::string text = BASE;
    text.resize(size, ' ');
    return text;
}

using Check = std::function<void(const Game&, const PlayerSetup*, const SaveSummary&)>;

// One row of the table. A null error means the read must succeed; otherwise it is the exact
// message expected, and the check is not run.
struct ReadCase {
    const char* name;
    std::string text;
    const char* error; // null when the read must succeed
    // Runs after a successful read only. Left null, the row asks for nothing more than success.
    Check check;
};

// Builds each document while the table is made, but the checks run later, after this function has
// returned. They therefore capture by copy; a reference to a local here would dangle.
std::vector<ReadCase> read_cases() {
    // Looks at light alone. BASE gives "Ann", 0, 0, 2, so a row shows its effect as one changed
    // value: an unknown level expects 1, and a look outside 0 to 3 or not whole expects 0.
    auto players_are = [](const char* light_name, int computer, int level, int look) {
        return [=](const Game&, const PlayerSetup* p, const SaveSummary&) {
            EXPECT_STREQ(p[0].name, light_name);
            EXPECT_EQ(p[0].computer, computer);
            EXPECT_EQ(p[0].level, level);
            EXPECT_EQ(p[0].look, look);
        };
    };
    // Rows with a seed that is missing, not a string, empty, signed, prefixed or too long expect
    // the fallback 1. Leading zeros do not count towards the length: a text of 21 digits ending in
    // "1f" still gives 31.
    auto seed_is = [](uint64_t seed) {
        return [=](const Game& g, const PlayerSetup*, const SaveSummary&) {
            EXPECT_EQ(g.seed, seed);
            EXPECT_EQ(g.moves_played, 4); // the moves carry their throws, whatever the seed
        };
    };
    // A roll that is 5, 1.5, a string or absent expects -1, the value that a new game without a
    // throw stores.
    auto roll_is = [](int roll) {
        return
            [=](const Game& g, const PlayerSetup*, const SaveSummary&) { EXPECT_EQ(g.roll, roll); };
    };
    // Both texts are longer than what is kept: 40 bytes against 24 for a name, and 60 against 31
    // for the saved text.
    std::string many_bytes_name(40, 'n');
    std::string long_stamp(60, '7');

    return {
        {"the base document", BASE, nullptr,
         [](const Game& g, const PlayerSetup* p, const SaveSummary& s) {
             // The four moves trace to these squares: light's "3/0" takes one of 7 waiting pieces
             // to 3, leaving 6; dark's "4/0" and "2/4" take one piece to 4 and on to 6. Light's
             // "0/-" then passes the turn to dark with the stored throw of 2.
             EXPECT_EQ(g.variant, VARIANT_ROYAL);
             EXPECT_EQ(g.squares[0][0], 6);
             EXPECT_EQ(g.squares[0][3], 1);
             EXPECT_EQ(g.squares[1][0], 6);
             EXPECT_EQ(g.squares[1][6], 1);
             EXPECT_EQ(g.turn, 1);
             EXPECT_EQ(g.roll, 2);
             EXPECT_EQ(g.winner, -1);
             // The last move is light's lost turn. It shows as -1 here, while the move record
             // marks the same turn with LOST_TURN.
             EXPECT_EQ(g.last_move.side, 0);
             EXPECT_EQ(g.last_move.from, -1);
             EXPECT_EQ(g.seed, 0x2au);
             EXPECT_EQ(g.given_count, 0);
             EXPECT_EQ(g.moves_played, 4);
             EXPECT_EQ(g.move_sides[1], 1);
             EXPECT_EQ(g.move_log[3].from, LOST_TURN);
             EXPECT_STREQ(p[0].name, "Ann");
             EXPECT_EQ(p[0].computer, 0);
             EXPECT_EQ(p[0].level, 0);
             EXPECT_EQ(p[0].look, 2);
             EXPECT_STREQ(p[1].name, "Computer");
             EXPECT_EQ(p[1].computer, 1);
             EXPECT_EQ(p[1].level, 3);
             EXPECT_EQ(p[1].look, 1);
             EXPECT_STREQ(s.saved, "2026-12-30 04:50");
             EXPECT_EQ(s.moves, 4);
             EXPECT_EQ(s.variant, VARIANT_ROYAL);
             EXPECT_STREQ(s.players[1].name, "Computer");
         }},

        // Not a save at all.
        {"empty", "", NOT_A_SAVE, nullptr},
        {"white space only", "  \n\t ", NOT_A_SAVE, nullptr},
        {"not JSON", "pellani 1 royal", NOT_A_SAVE, nullptr},
        {"cut short", std::string(BASE).substr(0, 120), NOT_A_SAVE, nullptr},
        {"an array", "[\"pellani\", 1]", NOT_A_SAVE, nullptr},
        {"a string", "\"pellani\"", NOT_A_SAVE, nullptr},
        {"wrong marker", edit(set("game", str("ur"))), NOT_A_SAVE, nullptr},
        {"marker in capitals", edit(set("game", str("PELLANI"))), NOT_A_SAVE, nullptr},
        {"marker not a string", edit(set("game", num(1))), NOT_A_SAVE, nullptr},
        {"no marker", edit(drop("game")), NOT_A_SAVE, nullptr},
        {"one player", edit([](cJSON* r) {
             cJSON_DeleteItemFromArray(cJSON_GetObjectItemCaseSensitive(r, "players"), 1);
         }),
         NOT_A_SAVE, nullptr},
        {"three players", edit([](cJSON* r) {
             cJSON* list = cJSON_GetObjectItemCaseSensitive(r, "players");
             // The copy has to be a deep one, asked for by the 1: an item can hang in only one
             // place of a tree, and the new player needs name, level and the rest of its own.
             cJSON_AddItemToArray(list, cJSON_Duplicate(cJSON_GetArrayItem(list, 0), 1));
         }),
         NOT_A_SAVE, nullptr},
        {"players as an object of two",
         edit(set("players", [] { return cJSON_Parse(R"({"a": {}, "b": {}})"); })), NOT_A_SAVE,
         nullptr},
        {"no players", edit(drop("players")), NOT_A_SAVE, nullptr},
        {"unknown variant", edit(set("variant", str("senet"))), NOT_A_SAVE, nullptr},
        {"variant in capitals", edit(set("variant", str("Royal"))), NOT_A_SAVE, nullptr},
        {"variant as its index", edit(set("variant", num(0))), NOT_A_SAVE, nullptr},
        {"no variant", edit(drop("variant")), NOT_A_SAVE, nullptr},
        {"over 1 MiB", padded((1u << 20) + 1), NOT_A_SAVE, nullptr},
        {"exactly 1 MiB", padded(1u << 20), nullptr, roll_is(2)},

        // Moves the rules refuse, or that cannot be read.
        {"a move from an empty square", edit(set("moves", [] { return move_list({"3/5"}); })),
         BAD_MOVE, nullptr},
        {"a lost turn while a move was legal",
         edit(set("moves", [] { return move_list({"2/-"}); })), BAD_MOVE, nullptr},
        {"a good move after a bad one",
         edit(set("moves",
                  [] {
                      // One refused move fails the whole read. The moves before it are not kept as
                      // a shorter game, and a playable move after it does not help.
                      return move_list({"3/0", "1/9", "4/0"});
                  })),
         BAD_MOVE, nullptr},
        {"a square beyond the longest path", edit(set("moves", [] { return move_list({"3/17"}); })),
         BAD_MOVE, nullptr},
        {"royal has no square 15 to leave", edit(set("moves", [] { return move_list({"1/15"}); })),
         BAD_MOVE, nullptr},
        {"a throw of 5", edit(set("moves", [] { return move_list({"5/0"}); })), BAD_MOVE, nullptr},
        {"a malformed move", edit(set("moves", [] { return move_list({"3-0"}); })), BAD_MOVE,
         nullptr},
        {"a throw that overflows into range",
         edit(set("moves", [] { return move_list({"4294967299/0"}); })), BAD_MOVE, nullptr},
        {"a move that is a number", edit(set("moves", [] { return cJSON_Parse("[30]"); })),
         BAD_MOVE, nullptr},
        {"moves that are no list", edit(set("moves", str("3/0"))), BAD_MOVE, nullptr},
        {"a move after the game was won", edit([](cJSON* r) {
             // Starts from a complete game and adds one more turn. A lost turn with a throw of 0
             // asks for no piece to move, so what is wrong with it is that the game is already
             // over.
             finished_game("-1")(r);
             cJSON_AddItemToArray(cJSON_GetObjectItemCaseSensitive(r, "moves"),
                                  cJSON_CreateString("0/-"));
         }),
         BAD_MOVE, nullptr},
        {"4000 lost turns end the game on progress, light taking the tie",
         edit(set("moves", [] { return lost_turns(4000); })), nullptr,
         [](const Game& g, const PlayerSetup*, const SaveSummary& s) {
             // 4000 is the longest list accepted, as the next row with 4001 shows. No piece has
             // left its start, so both sides are level and the win goes to side 0.
             EXPECT_EQ(g.moves_played, 4000);
             EXPECT_EQ(s.moves, 4000);
             EXPECT_EQ(g.winner, 0);
             EXPECT_EQ(g.roll, -1); // finished: the file's "roll" 2 is ignored
         }},
        {"4001 moves", edit(set("moves", [] { return lost_turns(4001); })), BAD_MOVE, nullptr},

        // Lenient reading of the rest.
        {"no moves", edit(drop("moves")), nullptr,
         [](const Game& g, const PlayerSetup*, const SaveSummary& s) {
             // A missing list reads like an empty one: all 7 pieces wait, "first" 0 gives light
             // the turn, and the stored throw of 2 still applies.
             EXPECT_EQ(g.moves_played, 0);
             EXPECT_EQ(s.moves, 0);
             EXPECT_EQ(g.squares[0][0], 7);
             EXPECT_EQ(g.turn, 0);
             EXPECT_EQ(g.roll, 2);
         }},
        {"first 1 with no moves gives dark the turn", edit([](cJSON* r) {
             put(r, "moves", cJSON_CreateArray());
             put(r, "first", cJSON_CreateNumber(1));
         }),
         nullptr,
         [](const Game& g, const PlayerSetup*, const SaveSummary&) { EXPECT_EQ(g.turn, 1); }},
        {"first \"1\" is light", edit([](cJSON* r) {
             // The string "1" is not converted to a number, so the side falls back to 0.
             put(r, "moves", cJSON_CreateArray());
             put(r, "first", cJSON_CreateString("1"));
         }),
         nullptr,
         [](const Game& g, const PlayerSetup*, const SaveSummary&) { EXPECT_EQ(g.turn, 0); }},
        {"first 1 replays the moves with dark beginning", edit(set("first", num(1))), nullptr,
         [](const Game& g, const PlayerSetup*, const SaveSummary&) {
             // The same moves with the sides swapped: dark enters on 3, then light enters on 4,
             // throws again and goes on to 6.
             EXPECT_EQ(g.move_sides[0], 1);
             EXPECT_EQ(g.squares[1][3], 1);
             EXPECT_EQ(g.squares[0][6], 1);
         }},
        {"moves_played is not trusted", edit(set("moves_played", num(999))), nullptr,
         [](const Game& g, const PlayerSetup*, const SaveSummary& s) {
             EXPECT_EQ(g.moves_played, 4);
             EXPECT_EQ(s.moves, 4);
         }},
        {"version is not looked at", edit(set("version", num(99))), nullptr, nullptr},
        {"keys in any case", edit([](cJSON* r) {
             // Detaching hands the item over without freeing it, and adding it back gives it the
             // new key. The marker keeps its value, so the row tests the spelling of the key and
             // nothing else.
             cJSON* marker = cJSON_DetachItemFromObjectCaseSensitive(r, "game");
             cJSON_AddItemToObject(r, "GAME", marker);
         }),
         nullptr, nullptr},
        {"seed 1f", edit(set("seed", str("1f"))), nullptr, seed_is(31)},
        {"seed in capitals", edit(set("seed", str("1F"))), nullptr, seed_is(31)},
        {"largest seed", edit(set("seed", str("ffffffffffffffff"))), nullptr,
         seed_is(0xffffffffffffffffull)},
        {"seed with leading zeros", edit(set("seed", str("00000000000000000001f"))), nullptr,
         seed_is(31)},
        {"no seed", edit(drop("seed")), nullptr, seed_is(1)},
        {"seed as a number", edit(set("seed", num(31))), nullptr, seed_is(1)},
        {"seed of 17 digits", edit(set("seed", str("10000000000000000"))), nullptr, seed_is(1)},
        {"seed with a prefix", edit(set("seed", str("0x1f"))), nullptr, seed_is(1)},
        {"negative seed", edit(set("seed", str("-1"))), nullptr, seed_is(1)},
        {"empty seed", edit(set("seed", str(""))), nullptr, seed_is(1)},
        {"roll 4", edit(set("roll", num(4))), nullptr, roll_is(4)},
        {"roll 0", edit(set("roll", num(0))), nullptr, roll_is(0)},
        {"roll 5", edit(set("roll", num(5))), nullptr, roll_is(-1)},
        {"roll 1.5", edit(set("roll", num(1.5))), nullptr, roll_is(-1)},
        {"roll as text", edit(set("roll", str("2"))), nullptr, roll_is(-1)},
        {"no roll", edit(drop("roll")), nullptr, roll_is(-1)},
        {"a finished game with a roll", edit(finished_game("3")), nullptr,
         [](const Game& g, const PlayerSetup*, const SaveSummary&) {
             EXPECT_GE(g.winner, 0);
             // In this variant the winner has five pieces, and index 17 is where they count as
             // home, one past 16, the highest square a move can start from.
             EXPECT_EQ(g.squares[g.winner][17], 5);
             EXPECT_EQ(g.roll, -1);
         }},
        {"level in lower case", edit(set_player(0, "level", str("hard"))), nullptr,
         players_are("Ann", 0, 2, 2)},
        {"level in capitals", edit(set_player(0, "level", str("EXPERT"))), nullptr,
         players_are("Ann", 0, 3, 2)},
        {"unknown level", edit(set_player(0, "level", str("Grandmaster"))), nullptr,
         players_are("Ann", 0, 1, 2)},
        {"level as a number", edit(set_player(0, "level", num(3))), nullptr,
         players_are("Ann", 0, 1, 2)},
        {"look 7", edit(set_player(0, "look", num(7))), nullptr, players_are("Ann", 0, 0, 0)},
        {"look -1", edit(set_player(0, "look", num(-1))), nullptr, players_are("Ann", 0, 0, 0)},
        {"look 2.5", edit(set_player(0, "look", num(2.5))), nullptr, players_are("Ann", 0, 0, 0)},
        {"look 3", edit(set_player(0, "look", num(3))), nullptr, players_are("Ann", 0, 0, 3)},
        {"look as text", edit(set_player(0, "look", str("2"))), nullptr,
         players_are("Ann", 0, 0, 0)},
        {"missing computer", edit(set_player(1, "computer", nullptr)), nullptr,
         [](const Game&, const PlayerSetup* p, const SaveSummary&) {
             EXPECT_EQ(p[1].computer, 0);
         }},
        {"computer 1 is not true", edit(set_player(1, "computer", num(1))), nullptr,
         [](const Game&, const PlayerSetup* p, const SaveSummary&) {
             // Only a JSON true makes a computer player; the number 1 reads as a person, just as a
             // missing key does.
             EXPECT_EQ(p[1].computer, 0);
         }},
        {"computer true for light",
         edit(set_player(0, "computer", [] { return cJSON_CreateTrue(); })), nullptr,
         players_are("Ann", 1, 0, 2)},
        {"missing names", edit([](cJSON* r) {
             // The two sides lose their names in different ways, light by a missing key and dark
             // by a value of the wrong type. Both get the default name, numbered from 1 by side.
             set_player(0, "name", nullptr)(r);
             set_player(1, "name", num(5))(r);
         }),
         nullptr,
         [](const Game&, const PlayerSetup* p, const SaveSummary&) {
             EXPECT_STREQ(p[0].name, "Player 1");
             EXPECT_STREQ(p[1].name, "Player 2");
         }},
        {"a long name is cut at 24 bytes",
         edit(set_player(0, "name", [=] { return cJSON_CreateString(many_bytes_name.c_str()); })),
         nullptr, players_are("nnnnnnnnnnnnnnnnnnnnnnnn", 0, 0, 2)},
        // 23 bytes of text, then a two-byte letter: keeping 24 bytes would split it.
        {"a long name is not cut inside a letter",
         edit(set_player(0, "name", str("aaaaaaaaaaaaaaaaaaaaaaa\xc3\xa9\xc3\xa9"))), nullptr,
         players_are("aaaaaaaaaaaaaaaaaaaaaaa", 0, 0, 2)},
        {"a name of 24 bytes ending in a letter of two bytes",
         edit(set_player(0, "name", str("aaaaaaaaaaaaaaaaaaaaaa\xc3\xa9"))), nullptr,
         players_are("aaaaaaaaaaaaaaaaaaaaaa\xc3\xa9", 0, 0, 2)},
        {"a name that ends in half a letter", edit(set_player(0, "name", str("Zo\xc3"))), nullptr,
         players_are("Zo", 0, 0, 2)},
        // Bytes that are no part of a letter are dropped, not kept: kept, each later write and
        // read cut the name further, and the written file was not UTF-8.
        {"bytes that never occur in UTF-8", edit(set_player(0, "name", str("Ana\xff\xff\xfe"))),
         nullptr, players_are("Ana", 0, 0, 2)},
        {"a stray continuation byte and a surrogate",
         edit(set_player(0, "name",
                         str("A\x80n\xed\xa0\x80"
                             "a"))),
         nullptr, players_are("Ana", 0, 0, 2)},
        {"an overlong letter",
         edit(set_player(0, "name",
                         str("\xc0\xaf"
                             "Ana\xe0\x80\xaf"))),
         nullptr, players_are("Ana", 0, 0, 2)},
        {"a player that is no object", edit([](cJSON* r) {
             // The array still has two entries, so the document passes as a save. The entry
             // without members then gets each default: numbered name, no computer, level 1 and
             // look 0.
             cJSON_ReplaceItemInArray(cJSON_GetObjectItemCaseSensitive(r, "players"), 1,
                                      cJSON_CreateNumber(5));
         }),
         nullptr,
         [](const Game&, const PlayerSetup* p, const SaveSummary&) {
             EXPECT_STREQ(p[1].name, "Player 2");
             EXPECT_EQ(p[1].computer, 0);
             EXPECT_EQ(p[1].level, 1);
             EXPECT_EQ(p[1].look, 0);
         }},
        {"no saved text", edit(drop("saved")), nullptr,
         [](const Game&, const PlayerSetup*, const SaveSummary& s) { EXPECT_STREQ(s.saved, ""); }},
        {"saved text that is a number", edit(set("saved", num(2026))), nullptr,
         [](const Game&, const PlayerSetup*, const SaveSummary& s) { EXPECT_STREQ(s.saved, ""); }},
        {"a long saved text is cut at 31 bytes",
         edit(set("saved", [=] { return cJSON_CreateString(long_stamp.c_str()); })), nullptr,
         [=](const Game&, const PlayerSetup*, const SaveSummary& s) {
             // The check holds its own copy of long_stamp, because the local is gone by the time
             // the check runs.
             EXPECT_EQ(std::string(s.saved), long_stamp.substr(0, 31));
         }},
        // A game set up from position text replays its moves from the position.
        {"moves replayed from a recorded position",
         edit(set("position", [] { return position("13 10", "", 0); })), nullptr,
         [](const Game& g, const PlayerSetup*, const SaveSummary& s) {
             // Light starts with pieces on 13 and 10, so 7 - 2 = 5 wait. The first move, "3/0",
             // brings one more in on 3 and leaves 4 waiting.
             EXPECT_EQ(g.squares[0][13], 1);
             EXPECT_EQ(g.squares[0][10], 1);
             EXPECT_EQ(g.squares[0][3], 1);
             EXPECT_EQ(g.squares[0][0], 4);
             EXPECT_EQ(g.squares[1][6], 1);
             EXPECT_EQ(g.seed, 0x2au);
             EXPECT_EQ(s.start.set, 1);
             // The document says "13 10", but the summary gives the squares in ascending order, so
             // a comparison with the text of the file would fail.
             EXPECT_STREQ(s.start.light, "10 13");
         }},
        {"a null position is the standard start",
         edit(set("position", [] { return cJSON_CreateNull(); })), nullptr,
         [](const Game& g, const PlayerSetup*, const SaveSummary& s) {
             EXPECT_EQ(g.squares[0][0], 6);
             EXPECT_EQ(s.start.set, 0);
         }},
        {"a position that is a text", edit(set("position", str("13 10"))), NOT_A_SAVE, nullptr},
        {"a position without dark's text",
         edit(set("position",
                  [] {
                      // A missing text is not the same as an empty one: the row above with "" for
                      // dark is accepted, while this one without the key is refused.
                      cJSON* p = position("13", "", 0);
                      cJSON_DeleteItemFromObjectCaseSensitive(p, "dark");
                      return p;
                  })),
         NOT_A_SAVE, nullptr},
        {"a position with turn 2", edit(set("position", [] { return position("13", "", 2); })),
         NOT_A_SAVE, nullptr},
        {"an impossible position", edit(set("position", [] { return position("3 3", "", 0); })),
         NOT_A_SAVE, nullptr},
        {"moves the recorded position does not allow",
         edit(set("position", [] { return position("3", "", 0); })), BAD_MOVE, nullptr},
    };
}

TEST(SaveReadText, GoodOddAndHostileDocuments) {
    for (const ReadCase& c : read_cases()) {
        SCOPED_TRACE(c.name);
        Game game;
        // Filling the game with a byte pattern gives the failure check something to compare: a
        // read that clears or half fills the caller's game before refusing would change it.
        memset(&game, 0x5a, sizeof game);
        Game before;
        // Copied by bytes, since an assignment need not carry over padding, and the memcmp after a
        // failed read looks at the whole object.
        memcpy(&before, &game, sizeof game);
        PlayerSetup players[2];
        memset(players, 0x3c, sizeof players);
        PlayerSetup players_before[2];
        memcpy(players_before, players, sizeof players);
        SaveSummary summary;
        memset(&summary, 0, sizeof summary);
        // A successful read must leave this text as it is, while a failed one replaces it with its
        // message.
        char error[128] = "untouched";

        // The size is passed along with the data, so the length of the string decides where the
        // document ends, not a zero byte.
        bool ok = save_read_text(c.text.data(), c.text.size(), game, players, &summary, error,
                                 sizeof error);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_STREQ(error, c.error);
            EXPECT_EQ(0, memcmp(&game, &before, sizeof game)) << "game changed by a failed read";
            EXPECT_EQ(0, memcmp(players, players_before, sizeof players));
        } else {
            // An assertion is needed here, as the checks would otherwise read a game still full of
            // the byte pattern. It also ends the test, so rows after an unexpected refusal do not
            // run.
            ASSERT_TRUE(ok) << error;
            EXPECT_STREQ(error, "untouched");
            if (c.check) c.check(game, players, summary);
        }
    }
}

TEST(SaveReadText, ErrorBufferAndSummaryAreOptional) {
    Game game;
    PlayerSetup players[2];
    EXPECT_TRUE(save_read_text(BASE, strlen(BASE), game, players, nullptr, nullptr, 0));
    // "{}" is well-formed JSON without the marker, so it is refused as no save; with no buffer
    // given, the message is simply not stored.
    EXPECT_FALSE(save_read_text("{}", 2, game, players, nullptr, nullptr, 0));
    char error[4] = "abc";
    EXPECT_FALSE(save_read_text("{}", 2, game, players, nullptr, error, 0));
    EXPECT_STREQ(error, "abc") << "a size of zero must leave the buffer alone";
    // Four bytes hold three characters and the terminator, so the message that starts "not a" is
    // cut to "not".
    EXPECT_FALSE(save_read_text("{}", 2, game, players, nullptr, error, sizeof error));
    EXPECT_STREQ(error, "not");
}

// Whatever a file holds, what was read is written and read back as the same players: a name
// does not change however often the game is saved and continued.
TEST(SaveReadText, PlayersReadBackUnchangedAfterWriting) {
    // The names end in bytes that occur in no letter, in half a two-byte letter, in two bytes of a
    // three-byte letter, and in whole letters that run past the 24 bytes kept.
    const char* names[] = {"Ana\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", "Zo\xc3",
                           "\xf0\x9f\x8e\xb2 dice \xe2\x82",
                           "aaaaaaaaaaaaaaaaaaaaaa\xc3\xa9\xc3\xa9"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string text = edit(set_player(0, "name", str(name)));
        // Static objects start out zeroed, padding included, so both games begin with the same
        // bytes. That matters because the comparison at the end of the loop covers the whole
        // object, not just the fields in use.
        static Game game, again;
        PlayerSetup players[2], players_again[2];
        ASSERT_TRUE(save_read_text(text.data(), text.size(), game, players, nullptr, nullptr, 0));
        // The text is an allocation handed to the caller. It has to stay alive until the second
        // read is done and is then given back through save_print_free.
        char* written = save_print(game, players, "");
        ASSERT_NE(written, nullptr);
        ASSERT_TRUE(
            save_read_text(written, strlen(written), again, players_again, nullptr, nullptr, 0));
        save_print_free(written);
        // The comparison is with the name from the first read, not with the raw one: the first
        // read may clean or cut a name, but the second must find nothing more to change.
        EXPECT_STREQ(players_again[0].name, players[0].name);
        EXPECT_EQ(0, memcmp(&game, &again, sizeof game));
    }
}

// The buffer need not end with a zero byte: nothing past the given size is read.
TEST(SaveReadText, StopsAtTheGivenSize) {
    std::string text = BASE;
    text += "garbage that would break the document if it were read";
    Game game;
    PlayerSetup players[2];
    EXPECT_TRUE(save_read_text(text.data(), strlen(BASE), game, players, nullptr, nullptr, 0));
    // One byte less leaves out the closing brace, so the document is incomplete. This shows that
    // the reader does not look past the size to find the brace, although it is there in memory.
    EXPECT_FALSE(save_read_text(text.data(), strlen(BASE) - 1, game, players, nullptr, nullptr, 0));
}

} // namespace

namespace {

// Each side's hints asked for: written where there were any, read back as written; a file of
// before the key, or one with a count that is no count, reads none.
TEST(SaveReadText, HintsRoundTripAndOlderFilesHaveNone) {
    static Game game, back;
    PlayerSetup players[2];
    ASSERT_TRUE(save_read_text(BASE, strlen(BASE), game, players, nullptr, nullptr, 0));
    SaveSummary summary;
    // Hints for light alone, for dark alone, and for neither. The last pair has to come back as
    // zeros although no key is written for it.
    const int written[][2] = {{3, 0}, {0, 12}, {0, 0}};
    for (const auto& hints : written) {
        SCOPED_TRACE(testing::Message() << hints[0] << " " << hints[1]);
        char* text = save_print(game, players, "", nullptr, hints);
        ASSERT_NE(text, nullptr);
        // The two counts are added so that a hint on either side is enough to expect the key; with
        // 0 and 0 the text must not contain it.
        EXPECT_EQ(std::strstr(text, "\"hints\"") != nullptr, hints[0] + hints[1] > 0);
        // Starting from -1 shows that the read sets both counts itself. A reader that skipped the
        // missing key would leave -1 behind, not the 0 expected.
        summary.hints[0] = summary.hints[1] = -1;
        ASSERT_TRUE(save_read_text(text, strlen(text), back, players, &summary, nullptr, 0));
        save_print_free(text);
        EXPECT_EQ(summary.hints[0], hints[0]);
        EXPECT_EQ(summary.hints[1], hints[1]);
        // The counts travel in the summary, so writing them must not change a byte of the game
        // that is read back.
        EXPECT_EQ(0, memcmp(&game, &back, sizeof game));
    }
    const struct {
        const char* what;
        std::string text;
        // Expected count for light. The rows edit player 0 and leave dark without the key, so
        // dark's count is expected to be 0 throughout.
        int light;
    } read[] = {
        {"older file", BASE, 0},
        {"a count", edit(set_player(0, "hints", num(7))), 7},
        {"negative", edit(set_player(0, "hints", num(-2))), 0},
        {"a fraction", edit(set_player(0, "hints", num(1.5))), 0},
        {"text", edit(set_player(0, "hints", str("5"))), 0},
    };
    for (const auto& c : read) {
        // Reset for each row, or the 7 read from "a count" could linger and hide what the
        // following row really sets.
        summary.hints[0] = summary.hints[1] = -1;
        ASSERT_TRUE(
            save_read_text(c.text.data(), c.text.size(), back, players, &summary, nullptr, 0))
            << c.what;
        EXPECT_EQ(summary.hints[0], c.light) << c.what;
        EXPECT_EQ(summary.hints[1], 0) << c.what;
    }
}

} // namespace
