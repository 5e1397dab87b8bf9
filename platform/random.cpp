/*
 * Random() hands out the source that the innermost ScopedRandom installed, or else the
 * process-wide one. Scopes must end in reverse order, since each restores the pointer it replaced.
 */
#include "platform/random.h"

#include <atomic>
#include <random>

namespace Rand {
namespace {

RandomSource& ProcessSource()
{
    static RandomSource source(std::random_device{}());
    return source;
}

std::atomic<IRandom*> g_current{nullptr};

}  // namespace

int RandomSource::below(int n)
{
    if (n <= 1)
        return 0;
    const std::lock_guard<std::mutex> guard(m_lock);
    m_seed = m_seed * 134775813u + 1u;
    // Scales the 32-bit seed to 0..n-1: seed 1 becomes 134775814, and with n = 100 the product
    // shifted gives 3.
    return static_cast<int>((static_cast<std::uint64_t>(m_seed) * static_cast<std::uint32_t>(n)) >> 32);
}

void RandomSource::Seed(std::uint32_t seed)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_seed = seed;
}

IRandom& Random()
{
    IRandom* current = g_current.load();
    return current ? *current : ProcessSource();
}

ScopedRandom::ScopedRandom(std::uint32_t seed)
    : m_owned(std::make_unique<RandomSource>(seed)), m_previous(g_current.exchange(m_owned.get()))
{
}

ScopedRandom::ScopedRandom(IRandom& source) : m_previous(g_current.exchange(&source)) {}

ScopedRandom::~ScopedRandom() { g_current.store(m_previous); }

}  // namespace Rand
