// Lookups shared by the constant tables of this folder.
#pragma once
#include <span>
#include <string_view>
#include <utility>

namespace vo::data {

// The first row whose `id` equals `id`, or nullptr.
template <class T>
const T* find_by_id(std::span<const T> rows, std::string_view id) {
  for (const T& row : rows)
    if (row.id == id) return &row;
  return nullptr;
}

// The value paired with `key` in a small constant map, or `fallback`.
template <class V, size_t N>
V lookup(const std::pair<std::string_view, V> (&pairs)[N], std::string_view key, V fallback = V()) {
  for (const auto& [k, v] : pairs)
    if (k == key) return v;
  return fallback;
}

}  // namespace vo::data
