#pragma once

#include <cstddef>
#include <vector>

namespace database {

// The order the catalogue's exchange sort gives: for every position i from the
// first to the last, for every position j from the first to the last, the
// entries at i and j change places when the key now at i is less than the key now
// at j. The keys end up ascending; entries with equal keys end up in the order
// that exchange sequence leaves them in, which is what stored catalogues hold.
//
// Returns, for every final position, the original index of the entry that ends
// there. Computed in about n log n steps (not the n * n comparisons of the
// exchanges themselves), so catalogues of many thousand entries sort quickly.
std::vector<std::size_t> ExchangeSortOrder(const std::vector<long>& keys);

}
