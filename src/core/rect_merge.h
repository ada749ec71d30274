// Greedy rectangles over a grid of keys: the cells of equal non-zero key become rectangles, each
// as wide as its first row runs and as tall as the rows below match it. The voxel meshers merge
// coplanar faces that look the same this way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vo {

// Visits the cells of `keys` (w x h, row by row: index y * w + x; 0 is an empty cell) in order
// and covers them with rectangles of one key at most `max_h` rows tall (1: runs along rows):
// emit(x, y, width, height, key) for each. Every non-empty cell lies in exactly one rectangle.
// `keys` is left all zero.
template <class Emit>
void merge_rects(std::vector<uint32_t>& keys, int w, int h, int max_h, Emit&& emit) {
  auto at = [&](int x, int y) -> uint32_t& { return keys[size_t(y) * size_t(w) + size_t(x)]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t k = at(x, y);
      if (k == 0) continue;
      int rw = 1;
      while (x + rw < w && at(x + rw, y) == k) ++rw;
      int rh = 1;
      for (; y + rh < h && rh < max_h; ++rh) {
        bool same = true;
        for (int i = 0; i < rw && same; ++i) same = at(x + i, y + rh) == k;
        if (!same) break;
      }
      for (int j = 0; j < rh; ++j)
        for (int i = 0; i < rw; ++i) at(x + i, y + j) = 0;
      emit(x, y, rw, rh, k);
      x += rw - 1;
    }
  }
}

}  // namespace vo
