// Stand-in bodies until the coach is written.
#include "coach/coach.h"

int move_class(double loss) {
    for (int k = 0; k < CLASS_COUNT - 1; ++k)
        if (loss < CLASS_LIMITS[k].below) return k;
    return CLASS_BLUNDER;
}

bool coach_position(const TableView*, const Game&, const int*, Coaching&) {
    return false;
}
const MoveChance* coaching_move(const Coaching&, int) {
    return nullptr;
}
bool review_game(const TableView*, const Game&, const Game*, const PlayerSetup[2], const int[2],
                 const int*, int*, Review&) {
    return false;
}
void review_print(FILE*, const Review&) {}
char* review_json(const Review&) {
    return nullptr;
}
void coach_ask_position(CoachAsk&, const TableView*, const Game&, uint64_t, void (*)()) {}
void coach_ask_review(CoachAsk&, const TableView*, const Game&, const Game*, const PlayerSetup[2],
                      const int[2], uint64_t, void (*)()) {}
int coach_state(const CoachAsk&) {
    return COACH_IDLE;
}
double coach_progress(const CoachAsk&) {
    return 0;
}
const Coaching* coach_coaching(const CoachAsk&) {
    return nullptr;
}
const Review* coach_review(const CoachAsk&) {
    return nullptr;
}
void coach_drop(CoachAsk&) {}
