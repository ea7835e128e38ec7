/*
 * Plays the computer levels against a solved table and measures how much win chance their choices
 * give away. run_versus_perfect starts a thread for each pair of table and level; each thread
 * calls play game after game and gathers the results in a Tally of its own. The tables are only
 * read, and the tallies are printed once every thread has been joined. perfect_print_moves does
 * the same comparison for a single position, from a search that has already run.
 */
#include "perfect.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int EXPERT = 3;
// The levels that search; the Perfect level is the perfect player itself, the last row.
constexpr int SEARCHED = LEVEL_PERFECT;

// Spreads nearby inputs over the whole word by shifts and a multiplication that wraps modulo 2^64;
// the same input always gives the same noise.
uint64_t mix(uint64_t x) {
    x ^= x >> 31;
    x *= 0x9E3779B97F4A7C15ull;
    return x ^ (x >> 29);
}

// The losses cover the level's own choices, not the perfect player's. In the last row, wins counts
// games won by the side that began.
struct Tally {
    double loss_sum = 0, loss_worst = 0;
    uint64_t decisions = 0; // throws with more than one legal move
    int wins = 0, games = 0, at_limit = 0;
};

// Wilson's 95 % interval of a share.
void interval(int wins, int games, double& lo, double& hi) {
    // games divides here, so it must be above zero. 50 wins of 100 give about 0.404 to 0.596; 0 of
    // 100 still gives an upper bound near 0.037.
    const double n = games, p = wins / n, z = 1.96;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    lo = centre - half;
    hi = centre + half;
}

// level[side] is 0..3, or -1 for the perfect player. Returns the winner; the level's choices
// are measured into `tally`.
int play(const TableView& t, uint64_t seed, const int level[2], int expert_depth, Tally& tally) {
    auto game = std::make_unique<Game>();
    game_new(*game, t.index.variant, seed);
    while (game->winner < 0) {
        game_throw(*game);
        int moves[MAX_LEGAL];
        const int n = legal_moves(*game, moves);
        const int lv = level[game->turn];
        // Stays -1 when the throw allows no move, and game_play is then given that.
        int from = -1;
        if (n > 0 && lv < 0) {
            from = perfect_move(t, *game);
        } else if (n > 0) {
            // Seeds one apart lie 4001 turns apart in the input: seed 2 at turn 3 gives 8005, seed
            // 3 at turn 3 gives 12006.
            const uint64_t noise = mix(seed * 4001 + uint64_t(game->moves_played));
            const bool clock = lv == EXPERT && expert_depth == 0;
            from = choose_move_traced(*game, lv, noise, nullptr, clock, expert_depth, nullptr);
            // A forced move can lose nothing and would only dilute the mean, so it is not counted.
            if (n > 1) {
                const Spot s = spot_of(*game);
                double best = 0;
                for (int i = 0; i < n; ++i)
                    best = std::max(best, view_move_value(t, s, moves[i], game->roll));
                // Measured before game_play changes the position. With exact values 0.52 and 0.47,
                // choosing the second loses 0.05.
                const double loss = best - view_move_value(t, s, from, game->roll);
                tally.loss_sum += loss;
                tally.loss_worst = std::max(tally.loss_worst, loss);
                ++tally.decisions;
            }
        }
        game_play(*game, from);
    }
    tally.at_limit += game->moves_played >= MAX_MOVES;
    return game->winner;
}

void print_report(const TableView& t, const Tally tally[SEARCHED + 1], int games, uint64_t seed,
                  int expert_depth) {
    const double start_value = table_value(t, spot_rank(t.index, Spot{{0, 0}, {0, 0}}));
    std::printf("%s against perfect play, %d games per level, seed %llu, Expert %s\n",
                VARIANTS[t.index.variant].key, games, (unsigned long long)seed,
                expert_depth > 0 ? "without clock" : "with its 2 s budget");
    if (expert_depth > 0) std::printf("Expert searches to depth %d\n", expert_depth);
    for (int lv = 0; lv < SEARCHED; ++lv) {
        const Tally& r = tally[lv];
        double lo, hi;
        interval(r.wins, r.games, lo, hi);
        std::printf("%-7s loss per decision %.4f (worst %.4f, %llu decisions)  wins %4d of %4d "
                    "%5.1f %% (95 %% interval %5.1f - %5.1f %%)\n",
                    LEVELS[lv].name, r.loss_sum / double(std::max<uint64_t>(r.decisions, 1)),
                    r.loss_worst, (unsigned long long)r.decisions, r.wins, r.games,
                    100.0 * r.wins / r.games, 100 * lo, 100 * hi);
    }
    const Tally& p = tally[SEARCHED];
    double lo, hi;
    interval(p.wins, p.games, lo, hi);
    std::printf("%-7s plays by the table: against itself the side that begins wins %d of %d, "
                "%.1f %% (95 %% "
                "interval %.1f - %.1f %%); start value %.4f\n",
                LEVEL_NAMES[LEVEL_PERFECT], p.wins, p.games, 100.0 * p.wins / p.games, 100 * lo,
                100 * hi, start_value);
    int limit = 0;
    for (int lv = 0; lv <= SEARCHED; ++lv) limit += tally[lv].at_limit;
    std::printf("Games that reached the move limit: %d of %d\n", limit, games * (SEARCHED + 1));
}

} // namespace

bool perfect_load(const char* path, TableView& out) {
    char error[200];
    if (table_open(path, -1, out, error, sizeof error)) return true;
    std::fprintf(stderr, "%s: %s\n", path, error);
    return false;
}

void perfect_print_moves(const TableView& t, const Game& game, const SearchTrace& trace) {
    const Spot s = spot_of(game);
    // The trace must come from this same position and throw, because its from squares are valued
    // against them. Nine significant digits are enough to tell any two floats apart.
    for (int i = 0; i < trace.count; ++i)
        std::printf("move %d %.9g perfect %.9f\n", trace.from[i], double(trace.value[i]),
                    view_move_value(t, s, trace.from[i], game.roll));
    std::printf("choice %d\n", trace.choice);
    std::printf("perfect choice %d\n", perfect_move(t, game));
}

int run_versus_perfect(const std::vector<TableView>& tables, int games, uint64_t seed,
                       int expert_depth) {
    // One thread per level of each table and one for its perfect player against itself; each
    // plays its own games and writes only its own tally. The reports follow in table order.
    std::vector<Tally> tally(tables.size() * (SEARCHED + 1));
    std::vector<std::thread> pool;
    for (size_t k = 0; k < tables.size(); ++k)
        for (int lv = 0; lv <= SEARCHED; ++lv)
            pool.emplace_back([&, k, lv] {
                const TableView& t = tables[k];
                Tally& out = tally[k * (SEARCHED + 1) + size_t(lv)];
                for (int g = 0; g < games; ++g) {
                    int level[2] = {-1, -1};
                    const int side = g % 2; // the level plays light in even games
                    if (lv < SEARCHED) level[side] = lv;
                    auto game = std::make_unique<Game>();
                    // play returns only the winner, so the same seed is set up here once more to
                    // learn who begins. Each level meets the same run of seeds.
                    game_new(*game, t.index.variant, seed + uint64_t(g));
                    const int first = game->turn;
                    const int winner = play(t, seed + uint64_t(g), level, expert_depth, out);
                    // A level wins when its own side does; the perfect player holds both sides, so
                    // there the beginner's wins are counted.
                    out.wins += lv < SEARCHED ? winner == side : winner == first;
                    ++out.games;
                }
            });
    for (auto& th : pool) th.join();
    for (size_t k = 0; k < tables.size(); ++k)
        print_report(tables[k], &tally[k * (SEARCHED + 1)], games, seed, expert_depth);
    return 0;
}
