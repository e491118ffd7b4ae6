#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Sorts items by a value of theirs (never NaN): spreads them over about n / 4 buckets of equal
// width between the smallest and largest value, then sorts each bucket by insertion, or by
// spreading again when a few outliers squeezed many items into one bucket. Survey readings are
// rarely far from evenly spread, so this takes a few passes where a comparison sort takes
// about 14 for a full survey. The working room is kept from one sort to the next: fresh pages
// on every sort of a full survey would cost more than the sort; keep one sorter per thread.
template <typename T, typename Value> class SpreadSorter
{
public:
    void sort(T *items, std::size_t n)
    {
        if (m_scratch.size() < n)
            m_scratch.resize(n);
        sort(items, n, 0);
    }

private:
    static constexpr std::size_t SmallRun = 24;
    static constexpr int DeepestSpread = 6;

    static void insertionSort(T *v, std::size_t n)
    {
        const Value value;
        for (std::size_t i = 1; i < n; ++i) {
            const T x = v[i];
            std::size_t j = i;
            for (; j > 0 && value(v[j - 1]) > value(x); --j)
                v[j] = v[j - 1];
            v[j] = x;
        }
    }

    void sort(T *v, std::size_t n, int depth)
    {
        const Value value;
        if (n <= SmallRun) {
            insertionSort(v, n);
            return;
        }
        if (depth > DeepestSpread) {
            std::sort(v, v + n, [&](const T &a, const T &b) { return value(a) < value(b); });
            return;
        }
        double low = value(v[0]), high = low;
        for (std::size_t i = 1; i < n; ++i) {
            low = std::min(low, value(v[i]));
            high = std::max(high, value(v[i]));
        }
        if (low == high)
            return;
        const std::size_t buckets = n / 4;
        // Halves, so that the span of two huge values cannot overflow. A span of subnormal
        // numbers can halve to nothing or give a scale beyond a double: compare instead.
        const double scale = double(buckets) / (0.5 * high - 0.5 * low);
        if (!(scale <= std::numeric_limits<double>::max())) {
            std::sort(v, v + n, [&](const T &a, const T &b) { return value(a) < value(b); });
            return;
        }
        auto bucketOf = [&](const T &item) {
            return std::min(std::size_t((0.5 * value(item) - 0.5 * low) * scale), buckets - 1);
        };

        // Counts, then where each bucket begins, then (after spreading) where each one ends.
        const std::size_t base = m_ends.size();
        m_ends.resize(base + buckets);
        std::uint32_t *ends = m_ends.data() + base;
        for (std::size_t i = 0; i < n; ++i)
            ++ends[bucketOf(v[i])];
        std::uint32_t sum = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            const std::uint32_t count = ends[b];
            ends[b] = sum;
            sum += count;
        }
        T *spread = m_scratch.data();
        for (std::size_t i = 0; i < n; ++i)
            spread[ends[bucketOf(v[i])]++] = v[i];
        std::copy(spread, spread + n, v);
        // The recursion may move the stack of ends: index it afresh each time.
        for (std::size_t b = 0; b < buckets; ++b) {
            const std::size_t begin = b ? m_ends[base + b - 1] : 0;
            const std::size_t size = m_ends[base + b] - begin;
            if (size > 1)
                sort(v + begin, size, depth + 1);
        }
        m_ends.resize(base);
    }

    std::vector<T> m_scratch;
    std::vector<std::uint32_t> m_ends; // a stack: each level of spreading puts its buckets' ends on top
};
