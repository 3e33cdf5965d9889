/*
 * Checks database::ExchangeSortOrder against Reference, a direct n-squared exchange sort over an
 * index list. The inputs are worked examples, random keys with many ties, and sorted, reversed,
 * constant and repeating lists. The function must match the exchanges exactly, including where
 * equal keys end up.
 */
#include <cstddef>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "database/ExchangeSort.h"

namespace {

// The exchange sort itself, n * n comparisons, as the reference.
std::vector<std::size_t> Reference(const std::vector<long>& keys)
{
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (std::size_t j = 0; j < order.size(); ++j) {
            // Comparing every i with every j and swapping when the key at i is smaller leaves the
            // order ascending. For example, {300, 100, 200} becomes {1, 2, 0}, and {7, 7, 5}
            // becomes {2, 1, 0}, with index 1 before index 0.
            if (keys[order[i]] < keys[order[j]])
                std::swap(order[i], order[j]);
        }
    }
    return order;
}

TEST(ExchangeSort, WorkedExamples)
{
    EXPECT_EQ(database::ExchangeSortOrder({300, 100, 200}), (std::vector<std::size_t>{1, 2, 0}));
    EXPECT_EQ(database::ExchangeSortOrder({}), std::vector<std::size_t>{});
    EXPECT_EQ(database::ExchangeSortOrder({5}), std::vector<std::size_t>{0});
    // Equal keys are not kept in their first order: the exchanges turn them.
    EXPECT_EQ(database::ExchangeSortOrder({7, 7, 5}), Reference({7, 7, 5}));
}

TEST(ExchangeSort, MatchesTheExchangesOnRandomKeysWithManyTies)
{
    std::mt19937 generator(12345);
    for (int round = 0; round < 400; ++round) {
        const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 60)(generator);
        const long spread = std::uniform_int_distribution<long>(1, 12)(generator);
        std::vector<long> keys(size);
        for (long& key : keys)
            key = std::uniform_int_distribution<long>(-2, spread)(generator);
        ASSERT_EQ(database::ExchangeSortOrder(keys), Reference(keys)) << "round " << round;
    }
}

TEST(ExchangeSort, MatchesTheExchangesOnSortedReversedAndEqualLists)
{
    for (const std::size_t size : {2u, 3u, 17u, 300u}) {
        std::vector<long> ascending(size), descending(size), equal(size, 4), sawTooth(size);
        for (std::size_t i = 0; i < size; ++i) {
            ascending[i] = static_cast<long>(i);
            descending[i] = static_cast<long>(size - i);
            sawTooth[i] = static_cast<long>(i % 3);
        }
        for (const auto& keys : {ascending, descending, equal, sawTooth})
            EXPECT_EQ(database::ExchangeSortOrder(keys), Reference(keys)) << "size " << size;
    }
}

}
