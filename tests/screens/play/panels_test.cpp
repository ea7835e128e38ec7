// The side panels: the status line of every state of a turn, the frame of the active side,
// the rows of waiting and home pieces while pieces slide to them, and the ring on the piece
// that a click brings on.
#include "screens/play/play_fixture.h"

#include "board/board.h"
#include "core/settings.h"

namespace {

constexpr Rgba STUCK = 0xFF78A0FF;
constexpr float PANEL_TOP[2] = {856, 18};
constexpr const char* SIX_HOME_AND_13 = "15 15 15 15 15 15 13";

enum FrameLook { NO_FRAME, LOOK_FRAME, WINNER_FRAME };

struct StatusCase {
    const char* what;
    const char* light;  // light's squares; dark's pieces all wait
    const char* throws; // imposed throws from the first
    int turn;
    bool dark_computer;
    int first_move;      // from square the side to move plays first, -1 none
    uint64_t after_move; // ms from the start of that move's slide
    int throw_ago;       // ms since the throw of the turn now shown, -1 not thrown
    bool paused;
    const char* lines[2]; // light's status, dark's status
    Rgba colour;          // of the line that is not empty
    FrameLook frames[2];
};

constexpr StatusCase STATUS_CASES[] = {
    {"a won game, its slide still running",
     SIX_HOME_AND_13,
     "2",
     SIDE_LIGHT,
     false,
     13,
     100,
     -1,
     false,
     {"Winner!", ""},
     COLOUR_HIGHLIGHT,
     {WINNER_FRAME, NO_FRAME}},
    {"a human's throw of 0 still tumbling",
     "",
     "0",
     SIDE_LIGHT,
     false,
     -1,
     0,
     749,
     false,
     {"", ""},
     COLOUR_TEXT,
     {LOOK_FRAME, NO_FRAME}},
    {"a human's throw of 0 at rest",
     "",
     "0",
     SIDE_LIGHT,
     false,
     -1,
     0,
     750,
     false,
     {"Threw nothing", ""},
     STUCK,
     {LOOK_FRAME, NO_FRAME}},
    {"a throw with no legal move",
     "15 15 15 15 15 15 14",
     "2",
     SIDE_LIGHT,
     false,
     -1,
     0,
     800,
     false,
     {"Nothing can move", ""},
     STUCK,
     {LOOK_FRAME, NO_FRAME}},
    {"a computer before its throw",
     "",
     "",
     SIDE_DARK,
     true,
     -1,
     0,
     -1,
     false,
     {"", "Throwing..."},
     COLOUR_TEXT,
     {NO_FRAME, LOOK_FRAME}},
    {"a computer's dice tumbling",
     "",
     "2",
     SIDE_DARK,
     true,
     -1,
     0,
     100,
     false,
     {"", "Thinking..."},
     COLOUR_TEXT,
     {NO_FRAME, LOOK_FRAME}},
    {"a computer searching",
     "",
     "2",
     SIDE_DARK,
     true,
     -1,
     0,
     3000,
     false,
     {"", "Thinking..."},
     COLOUR_TEXT,
     {NO_FRAME, LOOK_FRAME}},
    {"a paused computer",
     "",
     "2",
     SIDE_DARK,
     true,
     -1,
     0,
     3000,
     true,
     {"", "Paused"},
     COLOUR_TEXT,
     {NO_FRAME, LOOK_FRAME}},
    {"a computer's throw of 0",
     "",
     "0",
     SIDE_DARK,
     true,
     -1,
     0,
     800,
     false,
     {"", "Threw nothing"},
     STUCK,
     {NO_FRAME, LOOK_FRAME}},
    {"a human before the first throw",
     "",
     "",
     SIDE_LIGHT,
     false,
     -1,
     0,
     -1,
     false,
     {"Throw the dice", ""},
     COLOUR_HIGHLIGHT,
     {LOOK_FRAME, NO_FRAME}},
    {"a slide onto a rosette",
     "",
     "4",
     SIDE_LIGHT,
     false,
     0,
     100,
     -1,
     false,
     {"", ""},
     COLOUR_TEXT,
     {NO_FRAME, NO_FRAME}},
    {"after a rosette",
     "",
     "4",
     SIDE_LIGHT,
     false,
     0,
     680,
     -1,
     false,
     {"Throw again!", ""},
     COLOUR_HIGHLIGHT,
     {LOOK_FRAME, NO_FRAME}},
    {"the other human after a plain move",
     "",
     "2",
     SIDE_LIGHT,
     false,
     0,
     340,
     -1,
     false,
     {"", "Throw the dice"},
     COLOUR_HIGHLIGHT,
     {NO_FRAME, LOOK_FRAME}},
    {"a human's dice tumbling",
     "",
     "2",
     SIDE_LIGHT,
     false,
     -1,
     0,
     300,
     false,
     {"", ""},
     COLOUR_TEXT,
     {LOOK_FRAME, NO_FRAME}},
    {"a human's dice at rest",
     "",
     "2",
     SIDE_LIGHT,
     false,
     -1,
     0,
     750,
     false,
     {"Choose a piece", ""},
     COLOUR_HIGHLIGHT,
     {LOOK_FRAME, NO_FRAME}},
};

class Panels : public PlayFixture {
  protected:
    void play_case(const StatusCase& c) {
        set_up(c.light, "", c.turn, c.throws, false, c.dark_computer);
        App& a = app();
        a.play.paused = c.paused;
        if (c.first_move >= 0) {
            throw_dice(a);
            play_move(a, c.first_move);
            a.now += c.after_move;
        }
        if (c.throw_ago >= 0) {
            throw_dice(a);
            a.now += uint64_t(c.throw_ago);
        }
    }
};

// The first rule that applies gives the line; the frame marks the side whose turn it is once
// the pieces have stopped, in the colour of its look, and the winner in the highlight.
TEST_F(Panels, StatusLineAndFrameFollowTheTurn) {
    for (const StatusCase& c : STATUS_CASES) {
        SCOPED_TRACE(c.what);
        play_case(c);
        for (int side = 0; side < 2; side++) {
            const StatusLine line = status_text(app(), side);
            EXPECT_STREQ(line.text, c.lines[side]) << "side " << side;
            if (c.lines[side][0]) {
                EXPECT_EQ(line.colour, c.colour) << "side " << side;
            }
        }
        clear();
        for (int side : {SIDE_DARK, SIDE_LIGHT}) {
            panel_backing(app(), side);
            panel_contents(app(), side);
        }
        const Drawn drawn(app().renderer);
        for (int side = 0; side < 2; side++) {
            const Rgba look = PIECE_SETS[side].look_colours[app().table.players[side].look];
            const Rgba want = c.frames[side] == WINNER_FRAME ? COLOUR_HIGHLIGHT
                              : c.frames[side] == LOOK_FRAME ? look
                                                             : BLACK;
            EXPECT_EQ(drawn.at(25, int(PANEL_TOP[side]) + 100), want) << "frame of side " << side;
        }
    }
}

struct RowCase {
    const char* what;
    const char* light;
    const char* dark;
    int turn;
    const char* throws;
    int from;          // the move made
    uint64_t after_ms; // since its slide began
    int shown[2][2];   // light's, dark's {waiting, home}
};

constexpr RowCase ROW_CASES[] = {
    {"bearing off, the piece still on its way",
     "13",
     "",
     SIDE_LIGHT,
     "2",
     13,
     339,
     {{6, 0}, {7, 0}}},
    {"bearing off, the piece arrived", "13", "", SIDE_LIGHT, "2", 13, 340, {{6, 1}, {7, 0}}},
    {"a capture, the taken piece in flight", "7", "5", SIDE_DARK, "2", 5, 819, {{6, 0}, {6, 0}}},
    {"a capture, the taken piece landed", "7", "5", SIDE_DARK, "2", 5, 820, {{7, 0}, {6, 0}}},
    {"entering: the pile loses its piece at once",
     "",
     "",
     SIDE_LIGHT,
     "3",
     0,
     100,
     {{6, 0}, {7, 0}}},
};

// A borne-off piece and a taken one join their rows only when the board's animation has
// brought them there, and the drawn rows hold exactly the pieces counted.
TEST_F(Panels, RowsWaitForSlidingPieces) {
    for (const RowCase& c : ROW_CASES) {
        SCOPED_TRACE(c.what);
        set_up(c.light, c.dark, c.turn, c.throws);
        App& a = app();
        throw_dice(a);
        play_move(a, c.from);
        a.now += c.after_ms;
        clear();
        piece_rows(a, SIDE_DARK);
        piece_rows(a, SIDE_LIGHT);
        const Drawn drawn(a.renderer);
        for (int side = 0; side < 2; side++) {
            const PieceRowCounts counts = piece_row_counts(a, side);
            EXPECT_EQ(counts.waiting, c.shown[side][0]) << "waiting of side " << side;
            EXPECT_EQ(counts.home, c.shown[side][1]) << "home of side " << side;
            for (int row = 0; row < 2; row++) {
                const int n = c.shown[side][row];
                if (n > 0) {
                    const BoardPoint at = tray_point(side, row == 1, n - 1);
                    EXPECT_NE(drawn.at(int(at.x), int(at.y)), BLACK)
                        << "last filled slot, side " << side << " row " << row;
                }
                if (n < 7) {
                    const BoardPoint at = tray_point(side, row == 1, n);
                    EXPECT_EQ(drawn.at(int(at.x), int(at.y)), BLACK)
                        << "first empty slot, side " << side << " row " << row;
                }
            }
        }
    }
}

enum RingLook { NO_RING, HINT, HOVER };

struct RingCase {
    const char* what;
    const char* light;
    int hints;
    int hover_from;
    RingLook ring;
};

constexpr RingCase RING_CASES[] = {
    {"hints on", "", 1, -1, HINT},
    {"hints off", "", 0, -1, NO_RING},
    {"hints off, the pointer on the pile", "", 0, 0, HOVER},
    {"hints on, the pointer on the pile", "", 1, 0, HOVER},
    {"the pointer on a piece on the board", "5", 1, 5, HINT},
    {"entering blocked by an own piece", "2", 1, -1, NO_RING},
};

// The top waiting piece is ringed only when bringing a piece on is a legal choice now: in the
// pulsing hint colour with hints on, in the highlight while the pointer rests on the pile.
TEST_F(Panels, WaitingPieceRing) {
    for (const RingCase& c : RING_CASES) {
        SCOPED_TRACE(c.what);
        set_up(c.light, "", SIDE_LIGHT, "2");
        App& a = app();
        g_settings.hints = c.hints;
        throw_dice(a);
        a.now += 800;
        a.play.hover_from = c.hover_from;
        clear();
        piece_rows(a, SIDE_LIGHT);
        const Drawn drawn(a.renderer);
        const BoardPoint top =
            tray_point(SIDE_LIGHT, false, a.table.game.squares[SIDE_LIGHT][0] - 1);
        const uint32_t p = drawn.at(int(top.x), int(top.y - 36.5f));
        const int r = int(p & 0xFF), g = int(p >> 8 & 0xFF), b = int(p >> 16 & 0xFF);
        switch (c.ring) {
        case NO_RING:
            EXPECT_EQ(p, BLACK);
            break;
        case HINT:
            EXPECT_GE(g, 120);
            EXPECT_GT(g, r);
            EXPECT_GT(g, b);
            break;
        case HOVER:
            EXPECT_EQ(p, COLOUR_HIGHLIGHT);
            break;
        }
    }
    // Not while a computer is to move: nothing can be chosen.
    set_up("", "", SIDE_DARK, "2", false, true);
    throw_dice(app());
    app().now += 800;
    clear();
    piece_rows(app(), SIDE_DARK);
    const Drawn drawn(app().renderer);
    const BoardPoint top = tray_point(SIDE_DARK, false, 6);
    EXPECT_EQ(drawn.at(int(top.x), int(top.y - 36.5f)), BLACK);
}

} // namespace
