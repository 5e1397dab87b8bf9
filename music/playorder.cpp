/*
 * Turns a play choice into a list of tone indexes. Choosing random shuffles twelve indexes once
 * and stores them; later queries only filter that stored order, so repeated calls with the same
 * count agree. Other choices, descending included, yield plain 0..count-1.
 */
#include "music/playorder.h"

#include "platform/random.h"

namespace {
constexpr int kOrderSize = 12;
}

tPlayType::tPlayType(tPlayChoice choice, std::uint8_t option1, std::uint8_t option2, std::uint8_t option3)
    : Options{option1, option2, option3}
{
    SetPlayChoice(choice);
}

void tPlayType::SetPlayChoice(tPlayChoice choice)
{
    // A value past the last enumerator falls back to harmonic.
    m_choice = choice > pcRandom ? pcHarmonic : choice;
    if (m_choice == pcRandom)
        ShuffleOrder();
}

void tPlayType::Assign(const tPlayType* source)
{
    if (!source)
        return;
    SetPlayChoice(source->m_choice);
    Options = source->Options;
}

std::vector<std::uint8_t> tPlayType::GetPlayOrder(int count) const
{
    return m_choice == pcRandom ? GetRandomOrder(count) : GetIdentityOrder(count);
}

std::vector<std::uint8_t> tPlayType::GetIdentityOrder(int count)
{
    std::vector<std::uint8_t> order;
    for (int i = 0; i < count; ++i)
        order.push_back(static_cast<std::uint8_t>(i));
    return order;
}

std::vector<std::uint8_t> tPlayType::GetRandomOrder(int count) const
{
    // Nothing has been drawn until random is first chosen.
    if (m_order.size() < 2)
        return GetIdentityOrder(count);
    std::vector<std::uint8_t> order;
    for (const std::uint8_t index : m_order) {
        if (static_cast<int>(order.size()) >= count)
            break;
        // Skipping indexes too large for the chord keeps a permutation: 7, 2, 0, 5, 1... with
        // count 3 gives 2, 0, 1.
        if (index < count)
            order.push_back(index);
    }
    // Tones beyond the stored twelve follow unshuffled.
    for (int i = kOrderSize; i < count; ++i)
        order.push_back(static_cast<std::uint8_t>(i));
    return order;
}

void tPlayType::ShuffleOrder()
{
    std::vector<std::uint8_t> pool = GetIdentityOrder(kOrderSize);
    m_order.clear();
    for (int i = 0; i < kOrderSize; ++i) {
        // The bound shrinks with the pool, so no index is drawn twice.
        const int j = Rand::Random().below(kOrderSize - i);
        m_order.push_back(pool[static_cast<std::size_t>(j)]);
        pool.erase(pool.begin() + j);
    }
}
