/*
 * Draws integers and floats from one process-wide Mersenne Twister. Each public call that touches
 * the generator holds its mutex for the whole draw, so threads share a single sequence, and
 * reseeding restarts it for all of them.
 */
#include "platform/runtime/Random.h"

#include <mutex>
#include <random>

namespace halvory {
namespace {

struct Generator {
    std::mutex mutex;
    std::mt19937 engine{std::random_device{}()};
};

Generator& Global() {
    static Generator generator;
    return generator;
}

// Uniform in [0, span) without modulo bias.
uint32_t Below(std::mt19937& engine, uint32_t span) {
    // For span 6 this is 4: rejecting draws 0 to 3 leaves 4294967292 values, a multiple of 6.
    const uint32_t limit = static_cast<uint32_t>(-span) % span;  // 2^32 mod span
    while (true) {
        const uint32_t r = static_cast<uint32_t>(engine());
        if (r >= limit)
            return r % span;
    }
}

}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range must leave here, since Below would divide by a zero span; no draw is
    // consumed.
    if (minInclusive == maxExclusive)
        return minInclusive;
    Generator& g = Global();
    std::lock_guard lock(g.mutex);
    if (minInclusive < maxExclusive) {
        const auto span = static_cast<uint32_t>(int64_t{maxExclusive} - minInclusive);
        return static_cast<int>(int64_t{minInclusive} + Below(g.engine, span));
    }
    // Range(5, 2) has span 3 and subtracts 0 to 2, giving 5, 4 or 3.
    const auto span = static_cast<uint32_t>(int64_t{minInclusive} - maxExclusive);
    return static_cast<int>(int64_t{minInclusive} - Below(g.engine, span));
}

float Random::Value() {
    Generator& g = Global();
    std::lock_guard lock(g.mutex);
    // 24 random bits: every result is exactly representable and below 1.
    return static_cast<float>(static_cast<uint32_t>(g.engine()) >> 8) * (1.0f / 16777216.0f);
}

void Random::InitState(uint32_t seed) {
    Generator& g = Global();
    std::lock_guard lock(g.mutex);
    g.engine.seed(seed);
}

}  // namespace halvory
