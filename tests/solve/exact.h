// An independent check of solved values: fix the policy a table implies on one layer pair,
// solve that policy's values exactly as a linear system (captures and passes make play
// cyclic, so no plain recursion ends), and compare.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "solve/solve.h"

struct ExactCheck {
    double worst_difference; // largest |exact - table| over the pair
    double worst_gain;       // largest gain any single move has over the policy, by exact values
};

// Gaussian elimination with partial pivoting on a dense n x n system, row-major; b becomes x.
inline void dense_solve(std::vector<double>& a, std::vector<double>& b, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        size_t p = k;
        for (size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i * n + k]) > std::fabs(a[p * n + k])) p = i;
        if (p != k) {
            std::swap_ranges(a.begin() + p * n, a.begin() + p * n + n, a.begin() + k * n);
            std::swap(b[p], b[k]);
        }
        const double* rk = &a[k * n];
        for (size_t i = k + 1; i < n; ++i) {
            double* ri = &a[i * n];
            const double f = ri[k] / rk[k];
            if (f == 0) continue;
            for (size_t j = k; j < n; ++j) ri[j] -= f * rk[j];
            b[i] -= f * b[k];
        }
    }
    for (size_t k = n; k-- > 0;) {
        double s = b[k];
        for (size_t j = k + 1; j < n; ++j) s -= a[k * n + j] * b[j];
        b[k] = s / a[k * n + k];
    }
}

// `exact` holds the exact values of every fuller pair already checked (same indexing as the
// table) and receives this pair's.
inline ExactCheck check_pair(const SolveIndex& x, const std::vector<float>& table,
                             const LayerPair& pair, std::vector<double>& exact) {
    const size_t n = pair.end - pair.start;
    std::vector<double> a(n * n, 0.0), b(n, 0.0);
    auto from_table = [&](uint64_t i) { return double(table[i]); };
    // Adds odds * (flip ? 1 - V(j) : V(j)) to row i.
    auto term = [&](size_t i, uint64_t j, double odds, bool flip) {
        if (flip) b[i] += odds;
        const double sign = flip ? -1.0 : 1.0;
        if (j - pair.start < n)
            a[i * n + (j - pair.start)] -= sign * odds;
        else
            b[i] += sign * odds * exact[j];
    };
    std::vector<int> policy(5 * n);
    for (size_t i = 0; i < n; ++i) {
        const Spot s = spot_unrank(x, pair.start + i);
        spot_backup(x, s, from_table, &policy[5 * i]);
        a[i * n + i] += 1.0;
        const uint64_t pass = spot_rank(x, spot_swap(s));
        for (int roll = 0; roll <= 4; ++roll) {
            const int from = policy[5 * i + roll];
            SpotMove m;
            if (from < 0 || !spot_move(x.variant, s, from, roll, m))
                term(i, pass, SOLVE_ODDS[roll], true);
            else if (m.won)
                b[i] += SOLVE_ODDS[roll];
            else if (m.again)
                term(i, spot_rank(x, m.after), SOLVE_ODDS[roll], false);
            else
                term(i, spot_rank(x, spot_swap(m.after)), SOLVE_ODDS[roll], true);
        }
    }
    dense_solve(a, b, n);
    ExactCheck out{0, 0};
    for (size_t i = 0; i < n; ++i) {
        exact[pair.start + i] = b[i];
        out.worst_difference =
            std::max(out.worst_difference, std::fabs(b[i] - double(table[pair.start + i])));
    }
    // Policy iteration's test of optimality: by the policy's own values, no throw has a move
    // better than the one the policy makes.
    auto by_exact = [&](uint64_t j) { return exact[j]; };
    for (size_t i = 0; i < n; ++i) {
        const Spot s = spot_unrank(x, pair.start + i);
        const double best = spot_backup(x, s, by_exact, nullptr);
        out.worst_gain = std::max(out.worst_gain, best - b[i]);
    }
    return out;
}
