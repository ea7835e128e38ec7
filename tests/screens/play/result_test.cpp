// The result panel and what leads out of it: Rematch, New game, View board (and Undo from
// there), Main menu; and a won game loaded from a file, whose result shows at once.

#include "screens/play/game_fixture.h"

#include "draw/shapes.h"
#include "saves/saves.h"
#include "screens/play/play.h"
#include "sound/sound.h"

namespace {

class Result : public GameFixture {
  protected:
    // A won game of two people (dark a computer when asked) on the board, its result up.
    void won(bool dark_computer = false, uint64_t seed = 11) {
        app().table.players[SIDE_LIGHT] = HUMAN;
        app().table.players[SIDE_DARK] = dark_computer ? EASY : OTHER_HUMAN;
        put_won(seed, VARIANT_TWENTY);
        ASSERT_GE(app().table.game.winner, 0);
        resume_play(app());
        frame();
    }
    // The panel's left border, in the highlight, beside the board.
    bool panel_shown() {
        return Drawn(app().renderer).count(348, 450, 2, 200, COLOUR_HIGHLIGHT) > 300;
    }
};

TEST_F(Result, RematchStartsTheSamePlayersAndRuleSetOnANewLot) {
    won(true);
    ASSERT_TRUE(panel_shown());
    app().setup_players[0] = {"Someone else", 1, 3, 0};
    app().setup_variant = VARIANT_ROYAL;
    const Game old = app().table.game;
    click_at(REMATCH);
    const Game& g = app().table.game;
    EXPECT_EQ(app().screen, SCREEN_PLAY);
    EXPECT_EQ(g.variant, VARIANT_TWENTY);
    EXPECT_EQ(app().setup_variant, VARIANT_TWENTY);
    EXPECT_NE(g.seed, old.seed) << "a new lot";
    EXPECT_EQ(g.moves_played, 0);
    EXPECT_EQ(g.winner, -1);
    EXPECT_EQ(g.roll, -1);
    for (int side = 0; side < 2; ++side) {
        const PlayerSetup& p = app().table.players[side];
        const PlayerSetup& was = side == 0 ? HUMAN : EASY;
        EXPECT_STREQ(p.name, was.name) << "side " << side;
        EXPECT_EQ(p.computer, was.computer) << "side " << side;
        EXPECT_EQ(p.level, was.level) << "side " << side;
        EXPECT_EQ(p.look, was.look) << "side " << side;
        EXPECT_STREQ(app().setup_players[side].name, was.name) << "side " << side;
    }
    step();
    EXPECT_FALSE(panel_shown());
    // A second rematch draws yet another lot.
    const uint64_t first = g.seed;
    app().table.game = won_game(12, VARIANT_TWENTY);
    resume_play(app());
    frame();
    click_at(REMATCH);
    EXPECT_NE(app().table.game.seed, first);
    EXPECT_EQ(app().table.game.moves_played, 0);
}

// New game and Main menu leave the won game on the board; only a game started there replaces it.
TEST_F(Result, NewGameAndMainMenuLeaveTheGameAsItIs) {
    struct Case {
        const char* what;
        Spot button;
        int screen;
    };
    constexpr Case CASES[] = {{"New game", RESULT_NEW_GAME, SCREEN_SETUP},
                              {"Main menu", RESULT_MAIN_MENU, SCREEN_TITLE}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        won();
        const Game before = app().table.game;
        click_at(c.button);
        EXPECT_EQ(app().screen, c.screen);
        EXPECT_TRUE(same_game(app().table.game, before));
        EXPECT_EQ(app().table.game_on, 1);
        EXPECT_EQ(app().play.view_board, 0);
    }
}

// Review opens the review screen on a copy of the won game, where it began and who played
// it; leaving it comes back to the result, the game on the board untouched.
TEST_F(Result, ReviewOpensACopyOfTheGameAndLeadsBackToTheResult) {
    won(true);
    ASSERT_TRUE(panel_shown());
    const Game before = app().table.game;
    click_at(RESULT_REVIEW);
    ASSERT_EQ(app().screen, SCREEN_REVIEW);
    const ReviewView& r = app().review;
    EXPECT_TRUE(same_game(r.game, before));
    EXPECT_EQ(std::memcmp(&r.start, &app().table.start, sizeof r.start), 0);
    EXPECT_STREQ(r.players[SIDE_DARK].name, EASY.name);
    EXPECT_EQ(r.back_screen, SCREEN_PLAY);
    frame();
    EXPECT_EQ(r.asked, 1) << "the screen asked the coach";
    press(SDLK_ESCAPE);
    EXPECT_EQ(app().screen, SCREEN_PLAY);
    EXPECT_EQ(r.ask.job, nullptr);
    frame();
    EXPECT_TRUE(panel_shown());
    EXPECT_TRUE(same_game(app().table.game, before));
}

TEST_F(Result, ViewBoardThenUndoTakesTheWinBack) {
    won();
    const Game before = app().table.game;
    const int winner = before.winner;
    click_at(VIEW_BOARD);
    EXPECT_EQ(app().play.view_board, 1);
    frame();
    EXPECT_FALSE(panel_shown());
    EXPECT_EQ(undo_count(app()), 1) << "the winning move, a person's";
    // The board is live but nothing moves: a click on the board changes nothing.
    click(700, 540);
    EXPECT_TRUE(same_game(app().table.game, before));
    // Result brings the panel back, View board hides it again.
    click_at(SECOND);
    EXPECT_EQ(app().play.view_board, 0);
    frame();
    EXPECT_TRUE(panel_shown());
    click_at(VIEW_BOARD);
    ASSERT_EQ(app().play.view_board, 1);

    const uint64_t undos = sound_requests(SOUND_UNDO);
    click_at(UNDO_NARROW);
    const Game& g = app().table.game;
    EXPECT_EQ(g.winner, -1);
    EXPECT_EQ(g.moves_played, before.moves_played - 1);
    EXPECT_EQ(g.turn, winner) << "the winner chooses again";
    EXPECT_EQ(g.roll, before.move_log[before.moves_played - 1].roll) << "with the same throw";
    EXPECT_EQ(app().play.view_board, 0);
    EXPECT_EQ(sound_requests(SOUND_UNDO), undos + 1);
    EXPECT_TRUE(can_choose(app().table, app().play, app().now)) << "at once";
    step(2000);
    EXPECT_FALSE(panel_shown());
    // Playing the winning move again wins again, and the panel comes back after its slide.
    play_move(app(), before.last_move.from);
    EXPECT_EQ(app().table.game.winner, winner);
    app().now = app().play.result_at;
    frame();
    EXPECT_TRUE(panel_shown());
}

// A won game loaded from a file is in its result phase from the first frame, and the win's
// sound, which belongs to the moment of winning, is not played for it.
TEST_F(Result, ALoadedWonGameShowsItsResultAtOnceWithoutTheWinSound) {
    const Game won_there = won_game(5);
    PlayerSetup players[2] = {HUMAN, EASY};
    char error[128] = "";
    ASSERT_TRUE(save_write(data.file("save-won.json").c_str(), won_there, players,
                           "2025-01-01 10:00", error, sizeof error))
        << error;
    app().screen = SCREEN_TITLE;
    const uint64_t wins = sound_requests(SOUND_WIN);
    ASSERT_TRUE(load_game(app(), "save-won.json"));
    frame();
    EXPECT_EQ(app().screen, SCREEN_PLAY);
    EXPECT_EQ(app().table.game.winner, won_there.winner);
    EXPECT_TRUE(panel_shown()) << "on the first frame";
    shot("result-loaded.png");
    step(5000);
    EXPECT_TRUE(panel_shown());
    EXPECT_EQ(sound_requests(SOUND_WIN), wins);
}

} // namespace
