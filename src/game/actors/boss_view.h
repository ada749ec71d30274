// What the HUD's boss bar reads of a boss besides its Combatant health: the name it shows,
// whether it is aggressive and whether it is enraged. Every boss actor offers it.
#pragma once
#include <string>

namespace vo::actors {

class BossView {
 public:
  virtual ~BossView() = default;
  virtual std::string shown_name() const = 0;
  virtual bool aggressive() const = 0;
  virtual bool is_enraged() const = 0;
};

}  // namespace vo::actors
