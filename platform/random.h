#pragma once

// The program's one source of random choices. Every choice goes through
// below(n) so that a test can fix the sequence with a seed; the generator is
// our own, so a seed gives the same sequence with every compiler and library.

#include <cstdint>
#include <memory>
#include <mutex>

namespace Rand {

class IRandom {
public:
    virtual ~IRandom() = default;
    // A value in 0..n-1; 0 when n <= 1. Any thread.
    virtual int below(int n) = 0;
};

// Linear congruential generator of the Pascal class library (seed * 134775813
// + 1, result = seed * n >> 32): uniform enough for picking questions.
class RandomSource final : public IRandom {
public:
    explicit RandomSource(std::uint32_t seed) : m_seed(seed) {}
    int below(int n) override;
    void Seed(std::uint32_t seed);

private:
    std::mutex m_lock;   // below() may be called from the timer thread too
    std::uint32_t m_seed;
};

// The process-wide source, seeded from the system at first use.
IRandom& Random();

// Installs a source for the object's lifetime; the previous one returns at
// scope exit. The seed form owns a RandomSource with that seed.
class ScopedRandom {
public:
    explicit ScopedRandom(std::uint32_t seed);
    explicit ScopedRandom(IRandom& source);
    ~ScopedRandom();
    ScopedRandom(const ScopedRandom&) = delete;
    ScopedRandom& operator=(const ScopedRandom&) = delete;

private:
    std::unique_ptr<RandomSource> m_owned;
    IRandom* m_previous;
};

}  // namespace Rand
