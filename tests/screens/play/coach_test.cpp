// The coach on the play screen, on an exact table of Twenty Squares' fullest layers (both
// sides three or more home, solved in a moment): the hint's rings where the table puts the
// best move, never on a computer's turn, after the tumble, counted once and kept by saves;
// the tutor holding a blunder until it is answered; the win-chance bar's split.
#include <cstring>
#include <string>
#include <vector>

#include "coach/coach.h"
#include "harness/catalogue.h"
#include "harness/fullest_table.h"
#include "play_fixture.h"
#include "rules/rules.h"
#include "saves/saves.h"
#include "screens/play/play_internal.h"
#include "solve/solve.h"
#include "tables/tables.h"

namespace {

const TableView& twenty() {
    return twenty_fullest();
}

// Light throws 4 with pieces on 11 and 5 while dark's last piece stands on 15: 11 -> 15 takes
// it and is best by far; 5 -> 9 lets dark bear off with any 2, a blunder.
constexpr const char* LIGHT = "17 17 17 11 5";
constexpr const char* DARK = "17 17 17 17 15";
constexpr int BEST = 11, BEST_TO = 15, BLUNDER = 5;

class CoachPlayTest : public PlayFixture {
  protected:
    void SetUp() override {
        PlayFixture::SetUp();
        ASSERT_TRUE(table_ready(twenty()));
        tables_use_view(app().tables, VARIANT_TWENTY, twenty());
    }
    // The planted position on the board, light to move, its throws imposed.
    void planted(bool light_computer = false, const char* throws = "42") {
        set_up(LIGHT, DARK, SIDE_LIGHT, throws, light_computer, false, VARIANT_TWENTY);
        note_start(app(), app().table.game);
        app().table.hints[0] = app().table.hints[1] = 0;
        coach_play_reset(app());
    }
    // The coach's answers awaited in real time (at most 5 s), then a frame that shows them.
    void answered() {
        for (int i = 0; i < 5000 && coach_play_thinking(app()); ++i) SDL_Delay(1);
        frame();
    }
    void thrown_and_settled() {
        throw_dice(app());
        step(SETTLE_MS + FRAME_MS);
        answered();
    }
    BoardLayout layout() const {
        return {PLAY_BOARD_X, PLAY_BOARD_Y, PLAY_BOARD_W, VARIANT_TWENTY};
    }
    // The coach's ring pixels round a square of the mover's path.
    int ring_pixels(int square) {
        const BoardLayout board = layout();
        const BoardPoint at = square_point(&board, app().table.game.turn, square);
        const int r = int(piece_size(&board) / 2 + 16);
        Drawn drawn(app().renderer);
        return drawn.count(int(at.x) - r, int(at.y) - r, 2 * r, 2 * r, COACH_COLOUR);
    }
    int panel_pixels() {
        Drawn drawn(app().renderer);
        return drawn.count(30, 18, 1500, 206, COACH_COLOUR); // dark's panel, light to move
    }
    void pick(int square) {
        const BoardLayout board = layout();
        const BoardPoint at = square_point(&board, app().table.game.turn, square);
        click(at.x, at.y);
    }
    std::string autosave() { return read_text("autosave.json"); }
    std::string read_text(const char* name) {
        size_t size = 0;
        void* text = SDL_LoadFile((data.str() + "/" + name).c_str(), &size);
        std::string out = text ? std::string(static_cast<char*>(text), size) : "";
        SDL_free(text);
        return out;
    }
};

// The best move's piece and its target are ringed, and nothing else is; the hint panel
// lists the moves best first.
TEST_F(CoachPlayTest, HintRingsTheBestMovesPieceAndSquare) {
    planted();
    thrown_and_settled();
    EXPECT_EQ(ring_pixels(BEST), 0) << "no ring before the hint is asked";
    press(SDLK_H);
    answered();
    shot("coach-hint.png");
    EXPECT_GT(ring_pixels(BEST), 200);
    EXPECT_GT(ring_pixels(BEST_TO), 200);
    EXPECT_EQ(ring_pixels(BLUNDER), 0);
    EXPECT_GT(panel_pixels(), 50) << "the hint panel, framed in the coach's colour";
}

// H pressed while the dice tumble shows the hint once they have fallen, not before.
TEST_F(CoachPlayTest, HintDuringTheTumbleWaitsForTheThrow) {
    planted();
    throw_dice(app());
    frame();
    press(SDLK_H);
    answered();
    ASSERT_LT(app().now, app().play.thrown_at + SETTLE_MS) << "still tumbling";
    EXPECT_EQ(ring_pixels(BEST), 0);
    EXPECT_EQ(panel_pixels(), 0);
    step(SETTLE_MS);
    answered();
    EXPECT_GT(ring_pixels(BEST), 200);
    EXPECT_GT(ring_pixels(BEST_TO), 200);
    EXPECT_EQ(app().table.hints[SIDE_LIGHT], 1);
}

// A computer's turn has no hint: neither the key nor the button gives one, nor counts one.
TEST_F(CoachPlayTest, NoHintOnAComputersTurn) {
    planted(true);
    frame();
    EXPECT_FALSE(hint_available(app()));
    press(SDLK_H);
    click(HINT_X + HINT_W / 2, HINT_Y + HINT_H / 2);
    answered();
    EXPECT_EQ(panel_pixels(), 0);
    EXPECT_EQ(app().table.hints[SIDE_LIGHT], 0);
    EXPECT_EQ(app().table.hints[SIDE_DARK], 0);
}

// Asked, put away and asked again in one position, a hint counts once; the next position's
// counts again. The count goes into the autosave, comes back with a load, and a new game
// starts from none.
TEST_F(CoachPlayTest, AHintCountsOnceAndSurvivesASaveAndLoad) {
    planted();
    frame();
    press(SDLK_H); // before the throw: the chance to win
    answered();
    EXPECT_GT(panel_pixels(), 50);
    press(SDLK_H);
    frame();
    EXPECT_EQ(panel_pixels(), 0) << "put away";
    click(HINT_X + HINT_W / 2, HINT_Y + HINT_H / 2);
    answered();
    EXPECT_GT(panel_pixels(), 50) << "back again";
    EXPECT_EQ(app().table.hints[SIDE_LIGHT], 1);
    thrown_and_settled();
    press(SDLK_H);
    answered();
    EXPECT_EQ(app().table.hints[SIDE_LIGHT], 2);

    SaveSummary summary{};
    Game read{};
    PlayerSetup players[2];
    ASSERT_TRUE(
        save_read((data.str() + "/autosave.json").c_str(), read, players, &summary, nullptr, 0));
    EXPECT_EQ(summary.hints[SIDE_LIGHT], 2);
    EXPECT_EQ(summary.hints[SIDE_DARK], 0);

    app().table.hints[SIDE_LIGHT] = 0;
    ASSERT_TRUE(load_game(app(), "autosave.json"));
    EXPECT_EQ(app().table.hints[SIDE_LIGHT], 2);
    start_new_game(app());
    EXPECT_EQ(app().table.hints[SIDE_LIGHT], 0);
}

// A position change drops the ask of the position before: a move, and a load.
TEST_F(CoachPlayTest, APositionChangeDropsTheAsk) {
    planted();
    thrown_and_settled();
    press(SDLK_H);
    answered();
    ASSERT_NE(app().coach.moves.job, nullptr);
    pick(BEST);
    frame();
    EXPECT_EQ(app().coach.moves.job, nullptr) << "the move's ask is gone with its position";
    EXPECT_EQ(panel_pixels(), 0);

    planted();
    thrown_and_settled();
    press(SDLK_H);
    answered();
    ASSERT_TRUE(autosave_write(app()));
    ASSERT_TRUE(load_game(app(), "autosave.json"));
    EXPECT_EQ(app().coach.moves.job, nullptr);
    EXPECT_EQ(app().coach.turn.job, nullptr);
    EXPECT_EQ(app().coach.hint_open, 0);
}

// With the tutor on, a blunder is held, the game and its autosave untouched, until the
// player answers; Escape and "Take it back" leave both as they were; Return and "Play it"
// play it once. Show best rings the best move meanwhile.
TEST_F(CoachPlayTest, TutorHoldsABlunderUntilAnswered) {
    g_settings.tutor = 2; // blunders
    for (const char* answer : {"escape", "take back", "return", "play it"}) {
        SCOPED_TRACE(answer);
        planted();
        thrown_and_settled();
        const Game before = app().table.game;
        const std::string saved = autosave();
        pick(BLUNDER);
        for (int i = 0; i < 5; ++i) answered();
        EXPECT_TRUE(tutor_holding(app()));
        EXPECT_EQ(app().table.game.moves_played, before.moves_played);
        EXPECT_EQ(autosave(), saved);
        EXPECT_GT(panel_pixels(), 50);
        EXPECT_EQ(ring_pixels(BEST_TO), 0);
        click(TUTOR_BEST_X + 100, 18 + TUTOR_BUTTON_DROP + 32);
        frame();
        EXPECT_GT(ring_pixels(BEST_TO), 200) << "Show best";
        EXPECT_TRUE(tutor_holding(app()));

        const std::string a = answer;
        if (a == "escape") press(SDLK_ESCAPE);
        if (a == "take back") click(TUTOR_BACK_X + 100, 18 + TUTOR_BUTTON_DROP + 32);
        if (a == "return") press(SDLK_RETURN);
        if (a == "play it") click(TUTOR_PLAY_X + 100, 18 + TUTOR_BUTTON_DROP + 32);
        step(2000);
        EXPECT_FALSE(tutor_holding(app()));
        EXPECT_FALSE(app().play.menu_open) << "Escape went to the tutor alone";
        if (a == "escape" || a == "take back") {
            EXPECT_EQ(std::memcmp(&app().table.game, &before, sizeof before), 0);
            EXPECT_EQ(autosave(), saved);
        } else {
            EXPECT_EQ(app().table.game.moves_played, before.moves_played + 1) << "played once";
            EXPECT_EQ(app().table.game.move_log[before.moves_played].from, BLUNDER);
        }
    }
}

// The best move is never held, and with the tutor off nothing is.
TEST_F(CoachPlayTest, TutorLetsGoodMovesAndEverythingWhenOffPass) {
    const struct {
        int tutor;
        int from;
    } cases[] = {{2, BEST}, {1, BEST}, {0, BLUNDER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tutor);
        g_settings.tutor = c.tutor;
        planted();
        thrown_and_settled();
        const int played = app().table.game.moves_played;
        pick(c.from);
        EXPECT_FALSE(tutor_holding(app()));
        EXPECT_EQ(app().table.game.moves_played, played + 1);
    }
}

// After a move, the bar's split stands where the table's value of the next position puts it:
// dark's colour above, light's below.
TEST_F(CoachPlayTest, BarSplitsWhereTheValueStands) {
    g_settings.win_chance = 1;
    planted();
    thrown_and_settled();
    pick(BEST);
    step(3000);
    answered();
    const Game& game = app().table.game;
    ASSERT_EQ(game.turn, SIDE_DARK);
    ASSERT_LT(game.roll, 0);
    const double dark = table_value(twenty(), spot_rank(twenty().index, spot_of(game)));
    const float split = WIN_BAR_TOP + WIN_BAR_H * float(dark);
    Drawn drawn(app().renderer);
    const int x = int(WIN_BAR_X + WIN_BAR_W / 2);
    const uint32_t top = drawn.at(x, int(split) - 3), bottom = drawn.at(x, int(split) + 3);
    EXPECT_EQ(top, PIECE_SETS[SIDE_DARK].look_colours[look_of(app().table, SIDE_DARK)]);
    EXPECT_EQ(bottom, PIECE_SETS[SIDE_LIGHT].look_colours[look_of(app().table, SIDE_LIGHT)]);
    EXPECT_EQ(drawn.at(x, int(WIN_BAR_TOP) + 1), top);
    EXPECT_EQ(drawn.at(x, int(WIN_BAR_TOP + WIN_BAR_H) - 2), bottom);
    shot("coach-bar.png");
}

// The tutor in slices, as where no thread is to be had: the answer comes over frames that
// follow each other at once, and the verdict and its figures are the thread's, bit for bit,
// by the table and by the estimate (Royal has no table here).
TEST_F(CoachPlayTest, TheTutorsVerdictInSlicesIsTheThreads) {
    g_settings.tutor = 1; // mistakes and blunders are held
    const struct {
        const char* what;
        int variant;
        const char* light;
        const char* dark;
        const char* throws;
        int from; // -1: the worst move of a piece on the board by the thread's answer
    } cases[] = {
        {"twenty's blunder by the table", VARIANT_TWENTY, LIGHT, DARK, "42", BLUNDER},
        {"twenty's best by the table", VARIANT_TWENTY, LIGHT, DARK, "42", BEST},
        {"royal's worst by the estimate", VARIANT_ROYAL, "6 3 9", "5 7 2", "2", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Coaching answers[2];
        int held[2] = {}, played[2] = {}, frames[2] = {};
        int from = c.from;
        for (int in_slices = 0; in_slices < 2; ++in_slices) {
            app().ai.cooperative = in_slices;
            set_up(c.light, c.dark, SIDE_LIGHT, c.throws, false, false, c.variant);
            note_start(app(), app().table.game);
            coach_play_reset(app());
            throw_dice(app());
            frame();
            const CoachAsk& asked = app().coach.moves;
            ASSERT_NE(asked.job, nullptr) << "asked as the dice fall";
            const uint64_t settled = app().play.thrown_at + SETTLE_MS + FRAME_MS;
            while ((app().now < settled || coach_state(asked) == COACH_THINKING) &&
                   frames[in_slices] < 5000) {
                if (coach_state(asked) == COACH_THINKING) {
                    if (!in_slices) {
                        SDL_Delay(1);
                        continue;
                    }
                    ASSERT_LE(app().wake_at, app().now) << "a slice to come: the next frame";
                    ++frames[in_slices];
                }
                app().now += FRAME_MS;
                frame();
            }
            ASSERT_EQ(coach_state(asked), COACH_ANSWERED);
            answers[in_slices] = *coach_coaching(asked);
            for (int i = 0; from < 0 && i < answers[0].count; ++i) // on the board, not waiting
                if (answers[0].moves[answers[0].count - 1 - i].from > 0)
                    from = answers[0].moves[answers[0].count - 1 - i].from;
            const int before = app().table.game.moves_played;
            const BoardLayout board = play_layout(app()); // of this rule set
            const BoardPoint at = square_point(&board, SIDE_LIGHT, from);
            click(at.x, at.y);
            frame();
            held[in_slices] = tutor_holding(app());
            played[in_slices] = app().table.game.moves_played - before;
        }
        if (c.variant == VARIANT_ROYAL) {
            EXPECT_GT(frames[1], 1) << "the estimate took frames";
        }
        EXPECT_EQ(held[1], held[0]);
        EXPECT_EQ(played[1], played[0]);
        EXPECT_EQ(held[0] + played[0], 1) << "held or played";
        const Coaching &a = answers[0], &b = answers[1];
        EXPECT_EQ(b.source, a.source);
        EXPECT_EQ(b.before, a.before);
        EXPECT_EQ(b.best, a.best);
        ASSERT_EQ(b.count, a.count);
        for (int i = 0; i < a.count; ++i) {
            EXPECT_EQ(b.moves[i].from, a.moves[i].from) << i;
            EXPECT_EQ(b.moves[i].chance, a.moves[i].chance) << i;
            EXPECT_EQ(b.moves[i].klass, a.moves[i].klass) << i;
        }
    }
}

} // namespace

namespace {

bool whole_utf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t letter = lead < 0x80    ? 1
                              : lead >= 0xF0 ? 4
                              : lead >= 0xE0 ? 3
                              : lead >= 0xC0 ? 2
                                             : 0;
        if (letter == 0 || i + letter > text.size()) return false;
        for (size_t k = 1; k < letter; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += letter;
    }
    return true;
}

// The hint's moves list in a language whose words for a start and an end are long and hold
// letters of two and three bytes: each line carries the whole word, in whole letters.
TEST(HintMoveLine, ALongTranslatedWordIsKeptWhole) {
    if (!msgfmt_available()) GTEST_SKIP() << "no msgfmt";
    const ShownIn french(LANGUAGE_FRENCH, "fr", po_header("nplurals=2; plural=(n > 1);") + R"(
msgctxt "move"
msgid "Enter"
msgstr "Entrée en jeu"

msgctxt "move"
msgid "home"
msgstr "jusqu'à la maison"

msgid "%s → %s  %.1f %%"
msgstr "%s → %s  %.1f %%"
)");
    ASSERT_TRUE(french.ok);
    Game game;
    game_new(game, VARIANT_ROYAL, 1);
    const int home = VARIANTS[VARIANT_ROYAL].path_length + 1;
    struct Case {
        int from, to;
        const char* line;
    };
    const Case cases[] = {
        {0, 3, "Entrée en jeu → 3  25,0 %"},
        {home - 3, home, "12 → jusqu'à la maison  25,0 %"},
    };
    for (const Case& c : cases) {
        const MoveChance move{c.from, c.to, 0.25, 0, 0};
        char line[MOVE_LINE_BYTES];
        move_line(game, move, line, sizeof line);
        EXPECT_EQ(std::string(line), c.line);
        EXPECT_TRUE(whole_utf8(line)) << line;
    }
}

} // namespace
