// The inventory's hero preview: on a transparent backdrop, a two-step stone plinth with a glowing
// violet rune plate, and on it the hero in its dressed appearance, swaying gently and turned by
// dragging. The model is rebuilt only when the class or the appearance changes.
#pragma once
#include <string>

#include "game/frontend/client/hero_stage.h"

namespace vo::frontend {

class DollStage : public PreviewStage {
 public:
  explicit DollStage(bool mobile = false);
  // Shows the hero of class `cls` with the appearance `app`; nothing happens when the class and
  // the appearance's text form equal those of the hero last built.
  void show_hero(const std::string& cls, const Value& app);
  const std::string& last_sig() const { return last_sig_; }
  int builds() const { return builds_; }

 private:
  models::vox::MaterialList mats_;
  std::string last_sig_;
  int builds_ = 0;
};

}  // namespace vo::frontend
