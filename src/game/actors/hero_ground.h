// What the hero's physics step asks of the ground beyond collision: lava columns, water cells
// and the open sea. The continent answers from its world model; instances and tests give their
// own.
#pragma once
#include <optional>

namespace vo::terrain {
class World;
}

namespace vo::actors {

class HeroGround {
 public:
  virtual ~HeroGround() = default;
  // The column's height when its top block is lava, else nothing.
  virtual std::optional<int> lava_height(int x, int z) const = 0;
  // The cell holds water.
  virtual bool water(int x, int y, int z) const = 0;
  // The column lies in the open sea.
  virtual bool ocean(double x, double z) const = 0;
};

// The continent's answers.
class WorldGround : public HeroGround {
 public:
  explicit WorldGround(const terrain::World& w) : w_(w) {}
  std::optional<int> lava_height(int x, int z) const override;
  bool water(int x, int y, int z) const override;
  bool ocean(double x, double z) const override;

 private:
  const terrain::World& w_;
};

}  // namespace vo::actors
