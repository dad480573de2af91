#pragma once
// Deterministic random numbers for the sample data: the same seed gives the same numbers on every
// platform and standard library (std::uniform_real_distribution is implementation-defined, so it
// is not used). SplitMix64 after Steele, Lea and Flood, "Fast splittable pseudorandom number
// generators" (2014).

#include <cstdint>

namespace fs::samplegen {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    /// A generator for a sub-stream: the same (seed, stream) pair always gives the same numbers,
    /// whatever was drawn from other streams before.
    static Rng forStream(std::uint64_t seed, std::uint64_t stream)
    {
        Rng mix(seed ^ (stream * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL));
        return Rng(mix.next());
    }

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    /// Uniform in [0, 1) with 53 random bits.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    /// Uniform in [lo, hi).
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }

    /// Uniform integer in [lo, hi] (both included); lo <= hi.
    int range(int lo, int hi)
    {
        const auto span = static_cast<std::uint64_t>(hi - lo) + 1U;
        return lo + static_cast<int>(next() % span);
    }

    /// True with the given probability (0..1).
    bool chance(double probability) { return unit() < probability; }

private:
    std::uint64_t m_state;
};

} // namespace fs::samplegen
