#include "database/ExchangeSort.h"

#include <algorithm>
#include <deque>
#include <numeric>

namespace database {

// How the exchanges work out. The pass with i = 0 carries the running maximum
// through the list: whenever a strictly greater key turns up, the carried entry is
// left in its place and that entry is carried on; position 0 ends with the first
// maximum met. From then on, pass i only inserts the entry at position i into the
// sorted prefix before it (the prefix always ends with a maximum, so no key after
// position i is ever greater than the one at i). Inserting key c leaves every run
// of equal keys below c alone, appends the new entry to the run of keys equal to c
// and, in every run of keys above c, moves the first entry to the end of its run.
//
// So each group of equal keys is a queue: it gets the entries of its key in
// insertion order, and turns by one place for every insertion of a smaller key.
// The turns are counted with a Fenwick tree over the key ranks and applied when
// the group is next touched, reduced modulo the group's size.

namespace {

class CountTree {
public:
    explicit CountTree(std::size_t size)
        : m_counts(size + 1, 0)
    {
    }
    void Add(std::size_t rank)
    {
        for (std::size_t i = rank + 1; i < m_counts.size(); i += i & (~i + 1))
            ++m_counts[i];
    }
    // The number of insertions with a rank below `rank`.
    std::size_t CountBelow(std::size_t rank) const
    {
        std::size_t total = 0;
        for (std::size_t i = rank; i > 0; i -= i & (~i + 1))
            total += m_counts[i];
        return total;
    }

private:
    std::vector<std::size_t> m_counts;
};

struct Group {
    std::deque<std::size_t> members;
    std::size_t smallerSeen = 0;

    // Applies the turns owed for the smaller insertions since the last visit.
    void CatchUp(std::size_t smallerNow)
    {
        if (!members.empty()) {
            std::size_t turns = (smallerNow - smallerSeen) % members.size();
            for (; turns > 0; --turns) {
                members.push_back(members.front());
                members.pop_front();
            }
        }
        smallerSeen = smallerNow;
    }
};

// The first pass (i = 0): returns the order of the original indexes after it.
std::vector<std::size_t> FirstPass(const std::vector<long>& keys)
{
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (order.empty())
        return order;
    std::size_t carried = order.front();
    for (std::size_t j = 1; j < order.size(); ++j) {
        if (keys[carried] < keys[order[j]])
            std::swap(carried, order[j]);
    }
    order[0] = carried;
    return order;
}

}

std::vector<std::size_t> ExchangeSortOrder(const std::vector<long>& keys)
{
    if (keys.size() < 2) {
        std::vector<std::size_t> identity(keys.size());
        std::iota(identity.begin(), identity.end(), std::size_t{0});
        return identity;
    }

    std::vector<long> distinct(keys);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    auto rankOf = [&distinct](long key) {
        return static_cast<std::size_t>(std::lower_bound(distinct.begin(), distinct.end(), key)
                                        - distinct.begin());
    };

    CountTree inserted(distinct.size());
    std::vector<Group> groups(distinct.size());
    for (const std::size_t entry : FirstPass(keys)) {
        const std::size_t rank = rankOf(keys[entry]);
        Group& group = groups[rank];
        group.CatchUp(inserted.CountBelow(rank));
        group.members.push_back(entry);
        inserted.Add(rank);
    }

    std::vector<std::size_t> order;
    order.reserve(keys.size());
    for (std::size_t rank = 0; rank < groups.size(); ++rank) {
        groups[rank].CatchUp(inserted.CountBelow(rank));
        order.insert(order.end(), groups[rank].members.begin(), groups[rank].members.end());
    }
    return order;
}

}
