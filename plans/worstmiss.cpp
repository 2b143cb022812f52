#include "plans/worstmiss.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <map>
#include <mutex>

namespace plans {

namespace {

constexpr int Digits = 10;
constexpr int PairValues = 100;
// Past this, a chance is nothing a double adds to a sum of order one.
constexpr double Negligible = 1e-17;

// SplitMix64: small, fast and the same on every machine, so that a length's figures never change.
class FairDraws
{
public:
    explicit FairDraws(quint64 seed)
        : m_state(seed)
    {}
    int digit()
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return int(((z >> 32) * Digits) >> 32);
    }

private:
    quint64 m_state;
};

// 1 - cover100(m), summed from the chances of fewer than 100 pairs seen (so that it keeps its
// precision where it is small), until it is negligible: the pairs' law for every length.
const std::vector<double> &pairMissing()
{
    static const std::vector<double> missing = [] {
        std::vector<double> chances{1.0};
        std::array<double, PairValues + 1> seen{};
        seen[0] = 1.0;
        for (;;) {
            for (int j = PairValues; j >= 1; --j)
                seen[std::size_t(j)] = seen[std::size_t(j)] * j / PairValues
                                       + seen[std::size_t(j - 1)] * (PairValues - j + 1) / PairValues;
            seen[0] = 0.0;
            double unseen = 0.0;
            for (int j = 0; j < PairValues; ++j)
                unseen += seen[std::size_t(j)];
            chances.push_back(unseen);
            if (unseen < Negligible)
                return chances;
        }
    }();
    return missing;
}

} // namespace

std::vector<double> coverChances(int k, qint64 maxDraws)
{
    std::vector<double> chances(std::size_t(std::max<qint64>(0, maxDraws) + 1), 0.0);
    std::vector<double> seen(std::size_t(k + 1), 0.0);
    seen[0] = 1.0;
    if (k == 0)
        std::fill(chances.begin(), chances.end(), 1.0);
    for (std::size_t m = 1; m < chances.size() && k > 0; ++m) {
        for (int j = k; j >= 1; --j)
            seen[std::size_t(j)] = seen[std::size_t(j)] * j / k + seen[std::size_t(j - 1)] * (k - j + 1) / k;
        seen[0] = 0.0;
        chances[m] = seen[std::size_t(k)];
    }
    return chances;
}

double WorstMissLaw::atLeast(qint64 gap) const
{
    if (gap <= 0)
        return 1.0;
    return gap < qint64(m_atLeast.size()) ? m_atLeast[std::size_t(gap)] : 0.0;
}

WorstMissLaw WorstMissLaw::simulated(qint64 draws, qint64 histories, quint64 seed)
{
    WorstMissLaw law;
    law.m_draws = std::max<qint64>(0, draws);
    law.m_histories = histories;
    std::vector<qint64> worstCounts(std::size_t(law.m_draws + 1), 0);
    FairDraws fair(seed);
    for (qint64 history = 0; history < histories; ++history) {
        std::array<qint64, Digits> last;
        last.fill(-1);
        qint64 worst = 0;
        for (qint64 draw = 0; draw < law.m_draws; ++draw) {
            qint64 &latest = last[std::size_t(fair.digit())];
            worst = std::max(worst, draw - latest - 1);
            latest = draw;
        }
        for (const qint64 latest : last)
            worst = std::max(worst, law.m_draws - 1 - latest);
        ++worstCounts[std::size_t(worst)];
    }
    // P(worst >= r) from the counts, from the top down.
    law.m_atLeast.assign(worstCounts.size(), 0.0);
    qint64 reached = 0;
    for (qint64 gap = law.m_draws; gap >= 0; --gap) {
        reached += worstCounts[std::size_t(gap)];
        law.m_atLeast[std::size_t(gap)] = histories > 0 ? double(reached) / double(histories) : 0.0;
    }
    for (qint64 gap = 1; gap <= law.m_draws; ++gap)
        law.m_expected += law.m_atLeast[std::size_t(gap)];
    return law;
}

WorstMissLaw WorstMissLaw::formula(qint64 draws)
{
    WorstMissLaw law;
    law.m_draws = std::max<qint64>(0, draws);
    // The chance falls by about 0.9 a draw once the ten digits are all likely seen: a few hundred
    // draws past the expected worst it is nothing.
    const qint64 reach = std::min<qint64>(law.m_draws, 2000);
    const std::vector<double> cover10 = coverChances(Digits, reach);
    const std::vector<double> cover9 = coverChances(Digits - 1, reach);
    law.m_atLeast.push_back(1.0);
    for (qint64 gap = 1; gap <= reach; ++gap) {
        const double covered = cover10[std::size_t(gap)];
        const double begins = std::pow(0.9, double(gap)) * cover9[std::size_t(gap - 1)];
        double chance = 1.0;
        if (covered > 0.0 && begins < covered)
            chance = 1.0 - covered * std::exp(double(law.m_draws - gap) * std::log1p(-begins / covered));
        law.m_atLeast.push_back(chance);
        law.m_expected += chance;
        if (chance < Negligible)
            break;
    }
    return law;
}

std::shared_ptr<const WorstMissLaw> WorstMissLaw::of(qint64 draws)
{
    using Measured = std::shared_future<std::shared_ptr<const WorstMissLaw>>;
    static std::mutex guard;
    static std::map<qint64, Measured> measured;
    std::promise<std::shared_ptr<const WorstMissLaw>> measuring;
    {
        const std::lock_guard lock(guard);
        const auto [at, isNew] = measured.try_emplace(draws);
        if (!isNew) {
            // Measured, or being measured by another thread: wait for that one.
            const Measured law = at->second;
            return law.get();
        }
        at->second = measuring.get_future().share();
    }
    // Outside the lock, so that another length is measured meanwhile.
    std::shared_ptr<const WorstMissLaw> law;
    if (draws > SimulatedUpTo) {
        law = std::make_shared<const WorstMissLaw>(formula(draws));
    } else {
        const qint64 histories =
            std::clamp<qint64>(SimulatedDraws / std::max<qint64>(1, draws), MinHistories, MaxHistories);
        law = std::make_shared<const WorstMissLaw>(simulated(draws, histories, 0x5e7d0000ull + quint64(draws)));
    }
    measuring.set_value(law);
    return law;
}

void WorstMissLaw::measureAhead(std::span<const qint64> lengths)
{
    for (const qint64 draws : lengths)
        of(draws);
}

double worstPairMissChance(qint64 draws, qint64 gap)
{
    if (gap <= 0)
        return 1.0;
    if (gap > draws)
        return 0.0;
    const std::vector<double> &missing = pairMissing();
    return gap < qint64(missing.size()) ? missing[std::size_t(gap)] : 0.0;
}

double expectedWorstPairMiss(qint64 draws)
{
    const std::vector<double> &missing = pairMissing();
    double expected = 0.0;
    const qint64 last = std::min<qint64>(draws, qint64(missing.size()) - 1);
    for (qint64 gap = 1; gap <= last; ++gap)
        expected += missing[std::size_t(gap)];
    return expected;
}

} // namespace plans
