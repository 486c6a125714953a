// Whole numbers for seeded random sessions: pick(lo, hi) gives one from lo to hi, both
// included, from the test's generator, so that a seed always plays the same session.
#pragma once

#include <cstdint>
#include <random>

inline auto RandomPick(std::mt19937& rng)
{
    return [&rng](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
}
