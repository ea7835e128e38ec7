// The logistic evaluation and the self-play procedure that learns its rows.
#include <cmath>
#include <cstring>

#include "ai/ai.h"

// Rows as train_weights prints them; the waiting pile is 0 because only differences count.
constexpr float EVAL_WEIGHTS[VARIANT_COUNT][SQUARE_SLOTS] = {
    {0.000f, 0.091f, 0.131f, 0.161f, 0.126f, 0.171f, 0.187f, 0.232f, 0.412f, 0.341f, 0.394f, 0.464f,
     0.556f, 0.665f, 0.596f, 0.724f, 0.000f, 0.000f}, // royal
    {0.000f, 0.058f, 0.085f, 0.109f, 0.079f, 0.105f, 0.115f, 0.142f, 0.247f, 0.201f, 0.236f, 0.276f,
     0.406f, 0.359f, 0.393f, 0.421f, 0.535f, 0.543f}, // masters
    {0.000f, 0.081f, 0.119f, 0.141f, 0.111f, 0.142f, 0.158f, 0.192f, 0.313f, 0.275f, 0.306f, 0.349f,
     0.487f, 0.431f, 0.483f, 0.535f, 0.581f, 0.634f}, // twenty
};
// Added once for the side about to throw, outside the square differences: a level royal position
// gives x = 0.081, a value of about 0.52 rather than 0.5.
constexpr float EVAL_THROW[VARIANT_COUNT] = {0.081f, 0.053f, 0.069f};

Position position_of(const Game& game) {
    Position p;
    std::memcpy(p.squares, game.squares, sizeof p.squares);
    return p;
}

// The value belongs to `side` as the one about to throw; for the other player, callers take 1
// minus it. Keep the order of the additions: the vector leaf code repeats this sum and must round
// the same way.
float evaluate_with(const float weights[SQUARE_SLOTS], float throw_term, int variant,
                    const Position& p, int side) {
    const int rival = 1 - side;
    const int last = VARIANTS[variant].path_length + 1;
    float x = throw_term;
    for (int i = 0; i <= last; ++i)
        x = x + float(p.squares[side][i] - p.squares[rival][i]) * weights[i];
    return 1.0f / (1.0f + expf(-x));
}

float evaluate(int variant, const Position& p, int side) {
    return evaluate_with(EVAL_WEIGHTS[variant], EVAL_THROW[variant], variant, p, side);
}

TrainedRow train_weights(int variant, int games, uint64_t seed, FILE* out) {
    const int L = VARIANTS[variant].path_length;
    const int pieces = VARIANTS[variant].pieces;
    float weight[SQUARE_SLOTS] = {};
    float throw_term = 0.0f;
    for (int i = 0; i <= L + 1; ++i) weight[i] = 0.1f * float(i);

    Search search;
    search_init(search, variant, nullptr, nullptr, INFINITY);
    // The search reads this array in place, so each weight update reaches it at once; the throw
    // term is a copy and is refreshed every turn.
    search.weights = weight;
    search.throw_term = throw_term;
    Rng rng;
    rng_seed(rng, seed);

    for (int g = 0; g < games; ++g) {
        // The step shrinks linearly from 0.02 towards 0.0004: halfway through it is 0.0102.
        const float alpha = float((1.0 - g * 0.98 / games) * 0.02);
        Position p = {};
        p.squares[0][0] = int8_t(pieces);
        p.squares[1][0] = int8_t(pieces);
        int s = g % 2;
        for (bool won = false; !won;) {
            const int r = 1 - s;
            const uint32_t x = rng_next(rng);
            // Four random bits counted, so throws 0 to 4 come up 1, 4, 6, 4 and 1 times in 16.
            const int t = __builtin_popcount((x >> 9) & 15u);
            search.throw_term = throw_term;
            const float before = evaluate_with(weight, throw_term, variant, p, s);

            int best_to = -1;
            Position best = p;
            if (t >= 1) {
                float best_score = -1.0f;
                for (int from = 0; from <= L; ++from) {
                    Position next;
                    const int to = search_move(search, p, s, from, t, next);
                    if (to < 0) continue;
                    float score = after_move_value(search, next, s, to, 0);
                    // Occasional noise varies the games played; it sways only the choice of move,
                    // as the target below is computed without it.
                    if (rng_below(rng, 20) == 0) score += rng_unit(rng);
                    if (score > best_score) {
                        best_score = score;
                        best_to = to;
                        best = next;
                    }
                }
            }

            float target;
            int next_side = r;
            if (best_to < 0) {
                // A throw of 0 or one without a legal move passes the turn with the position
                // unchanged.
                target = 1.0f - evaluate_with(weight, throw_term, variant, p, r);
            } else if (best.squares[s][L + 1] == pieces) {
                target = 1.0f;
                won = true;
            } else if (best_to <= L && is_rosette(variant, best_to)) {
                target = evaluate_with(weight, throw_term, variant, best, s);
                next_side = s;
            } else {
                target = 1.0f - evaluate_with(weight, throw_term, variant, best, r);
            }

            // With before 0.5, target 0.6 and alpha 0.02, delta is 0.002, and a square where s
            // leads by two pieces gains 0.004. The update needs the old p, so it comes before p =
            // best.
            const float delta = (target - before) * alpha;
            for (int i = 0; i <= L + 1; ++i)
                weight[i] = weight[i] + float(p.squares[s][i] - p.squares[r][i]) * delta;
            throw_term = throw_term + delta;
            p = best;
            s = next_side;
        }
    }

    TrainedRow row = {};
    // Both sides have equally many pieces, so their differences sum to zero and taking the same
    // amount off every weight changes no value.
    for (int i = 0; i <= L + 1; ++i) row.weights[i] = weight[i] - weight[0];
    row.throw_term = throw_term;
    if (out != nullptr) {
        std::fprintf(out, "    {");
        for (int i = 0; i <= L + 1; ++i) std::fprintf(out, " %.3ff,", double(row.weights[i]));
        std::fprintf(out, " },      /* %s; the throw %.3ff */\n", VARIANTS[variant].key,
                     double(row.throw_term));
    }
    return row;
}
