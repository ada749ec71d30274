// The world-space effects that actors call for combat feedback: floating texts, cube bursts and
// shards, rings, slashes, shock waves, cracks, light pillars, ground impacts, camera shake and
// the short global slow-down of heavy hits. The client's world implements them; every member
// has a quiet default, so actors run in tests and on the server without a picture.
#pragma once
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace vo::actors {

class Effects {
 public:
  virtual ~Effects() = default;
  virtual void popup(std::string_view text, glm::vec3 at, glm::vec3 color, bool big = false) {}
  virtual void burst(glm::vec3 at, glm::vec3 color, int count = 6, double spread = 1.0) {}
  // Physics shards in the listed colours (an empty list gives white ones).
  virtual void shatter(glm::vec3 at, const std::vector<glm::vec3>& colors, int count = 12) {}
  virtual void ring(glm::vec3 at, double r, glm::vec3 color) {}
  virtual void shake(double amount) {}
  virtual void hitstop(double seconds) {}
  // A sword-swing ribbon 0.9 above `at`, ahead along `facing`; `tilt` above 90 rolls at random.
  virtual void slash(glm::vec3 at, glm::vec3 facing, glm::vec3 color, double r, double dur, double arc,
                     double tilt) {}
  virtual void shockwave(glm::vec3 at, double r, glm::vec3 color, double dur) {}
  virtual void cracks(glm::vec3 at, double r, glm::vec3 color) {}
  virtual void pillar(glm::vec3 at, double h, double r, glm::vec3 color, double dur) {}
  virtual void impact(glm::vec3 at, double r, glm::vec3 color, bool big) {}
};

// Effects that show nothing.
inline Effects& quiet_effects() {
  static Effects quiet;
  return quiet;
}

}  // namespace vo::actors
