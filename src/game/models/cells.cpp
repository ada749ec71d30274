/*
 * Reads colours from record values and keeps voxel cells in a hash table that is probed linearly.
 * Lookups, inserts and key erases start at the key's home slot and walk on, so the table must keep
 * an empty slot to end each walk. Inserts ensure that by rehashing before entries plus tombstones
 * pass 70% of the slots.
 */
#include "game/models/cells.h"

#include <algorithm>
#include <stdexcept>

namespace vo::models {

Color color_from(const Value& v, Color fallback) {
  if (v.is_vec3()) {
    glm::vec3 p = v.as_vec3();
    return {p.x, p.y, p.z, 1.0f};
  }
  if (v.is_list() && (v.size() == 3 || v.size() == 4)) {
    Color c{1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
      // One non-numeric element drops the whole list to the fallback, not only that channel.
      if (!v.at(i).is_number()) return fallback;
      c[int(i)] = float(v.at(i).as_real());
    }
    return c;
  }
  return fallback;
}

Value color_value(Color c) { return Value(glm::vec3(c.r, c.g, c.b)); }

// Tombstones are stepped over, since the key may lie beyond one; only an empty slot proves it
// absent.
size_t CellMap::probe(uint64_t k) const {
  if (slots_.empty()) return kNone;
  const size_t mask = slots_.size() - 1;
  for (size_t i = home(k);; i = (i + 1) & mask) {
    uint64_t s = slots_[i].first;
    if (s == k) return i;
    if (s == kEmpty) return kNone;
  }
}

const Color& CellMap::at(uint64_t k) const {
  size_t i = probe(k);
  if (i == kNone) throw std::out_of_range("CellMap::at");
  return slots_[i].second;
}

void CellMap::rehash(size_t want) {
  size_t cap = 16;
  while (cap * 7 < want * 10 + 10) cap *= 2;
  std::vector<Entry> old = std::move(slots_);
  slots_.assign(cap, Entry{kEmpty, Color(0.0f)});
  // The shift leaves the top log2(cap) bits of the product: 16 slots give 60, so home() returns 0
  // to 15.
  shift_ = 64;
  for (size_t c = cap; c > 1; c >>= 1) --shift_;
  used_ = size_;
  const size_t mask = cap - 1;
  for (const Entry& e : old) {
    if (e.first >= kTomb) continue;
    size_t i = home(e.first);
    while (slots_[i].first != kEmpty) i = (i + 1) & mask;
    slots_[i] = e;
  }
}

std::pair<CellMap::iterator, bool> CellMap::try_emplace(uint64_t k, Color c) {
  // The full probe comes first, because taking the first tombstone at once could store a key
  // twice.
  size_t found = probe(k);
  if (found != kNone) return {iterator(slots_.data() + found, slots_.data() + slots_.size()), false};
  if ((used_ + 1) * 10 > slots_.size() * 7) rehash(size_ + 1 > size_ * 2 ? size_ + 1 : size_ * 2);
  const size_t mask = slots_.size() - 1;
  size_t i = home(k);
  while (slots_[i].first < kTomb) i = (i + 1) & mask;
  // A reused tombstone is already counted in used_.
  if (slots_[i].first == kEmpty) ++used_;
  slots_[i] = Entry{k, c};
  ++size_;
  return {iterator(slots_.data() + i, slots_.data() + slots_.size()), true};
}

size_t CellMap::erase(uint64_t k) {
  size_t i = probe(k);
  if (i == kNone) return 0;
  slots_[i].first = kTomb;
  --size_;
  return 1;
}

CellMap::iterator CellMap::erase(iterator it) {
  it.p_->first = kTomb;
  --size_;
  ++it;
  return it;
}

bool CellMap::operator==(const CellMap& o) const {
  if (size_ != o.size_) return false;
  for (const Entry& e : *this) {
    size_t i = o.probe(e.first);
    if (i == kNone || !(o.slots_[i].second == e.second)) return false;
  }
  return true;
}

std::vector<uint64_t> PartCells::sorted_keys() const {
  std::vector<uint64_t> keys;
  keys.reserve(cells.size());
  for (const auto& [k, c] : cells) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace vo::models
