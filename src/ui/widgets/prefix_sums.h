#pragma once
// Prefix sums over per-paragraph sizes (bytes, characters, visual lines) that
// stay cheap to update when one paragraph changes, so that locating a
// position in a long note costs O(log n) instead of a walk over the text.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bw {

struct PrefixSums {
    std::vector<std::int64_t> tree;  // Fenwick tree, 1-based
    std::vector<std::int64_t> values;
};

template <class ValueOf>
void prefix_sums_assign(PrefixSums& s, std::size_t n, ValueOf value_of) {
    s.values.resize(n);
    s.tree.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        s.values[i] = static_cast<std::int64_t>(value_of(i));
        s.tree[i + 1] += s.values[i];
        std::size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
        if (parent <= n) s.tree[parent] += s.tree[i + 1];
    }
}

inline std::size_t prefix_sums_size(const PrefixSums& s) { return s.values.size(); }

inline void prefix_sums_set(PrefixSums& s, std::size_t i, std::int64_t value) {
    std::int64_t delta = value - s.values[i];
    if (delta == 0) return;
    s.values[i] = value;
    for (std::size_t k = i + 1; k < s.tree.size(); k += k & (~k + 1)) s.tree[k] += delta;
}

// Sum of values [0, i).
inline std::int64_t prefix_sums_before(const PrefixSums& s, std::size_t i) {
    std::int64_t sum = 0;
    for (std::size_t k = i; k > 0; k -= k & (~k + 1)) sum += s.tree[k];
    return sum;
}

inline std::int64_t prefix_sums_total(const PrefixSums& s) { return prefix_sums_before(s, s.values.size()); }

// The index i whose range [before(i), before(i+1)) holds target; the last
// index when target is at or past the total (n must be > 0).
inline std::size_t prefix_sums_find(const PrefixSums& s, std::int64_t target) {
    std::size_t n = s.values.size();
    std::size_t pos = 0;
    std::size_t step = 1;
    while (step * 2 <= n) step *= 2;
    for (; step > 0; step /= 2) {
        if (pos + step <= n && s.tree[pos + step] <= target) {
            pos += step;
            target -= s.tree[pos];
        }
    }
    return pos < n ? pos : (n == 0 ? 0 : n - 1);
}

}  // namespace bw
