// A stable sort for the short lists sorted every frame (cameras by depth, canvases by order):
// insertion in place, without the buffer std::stable_sort takes from the heap.
#pragma once

#include <iterator>
#include <utility>

namespace jl {

template <class It, class Less>
void StableSortSmall(It first, It last, Less less) {
    for (It i = first; i != last; ++i)
        for (It j = i; j != first && less(*j, *std::prev(j)); --j) std::iter_swap(j, std::prev(j));
}

}  // namespace jl
