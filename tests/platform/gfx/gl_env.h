// One hidden GL window for the whole test program (off-screen under SDL_VIDEODRIVER=offscreen).
#pragma once
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace vo::render::testing {

// Lets a context kept for the whole test program go when the tests end, before the program's
// exit handlers run: a threaded driver runs the draws it still queues (compiling their shaders)
// when the context goes, which must happen while the driver is whole.
inline GraphicsContext& release_when_tests_end(GraphicsContext& gc) {
  struct Release : ::testing::Environment {
    explicit Release(GraphicsContext* g) : gc(g) {}
    void TearDown() override {
      gc->renderer.reset();
      gc->window.reset();
    }
    GraphicsContext* gc;
  };
  ::testing::AddGlobalTestEnvironment(new Release(&gc));
  return gc;
}
struct GlEnv : GraphicsContext {
  static GlEnv& get() {
    static GlEnv env;
    return env;
  }
  bool ok() const { return gl(); }

 private:
  GlEnv() : GraphicsContext(WindowOptions::offscreen(640, 360)) { release_when_tests_end(*this); }
};

inline std::filesystem::path out_path(const char* name) {
#ifdef VOLMIR_BUILD_DIR
  return std::filesystem::path(VOLMIR_BUILD_DIR) / name;
#else
  return std::filesystem::temp_directory_path() / name;
#endif
}

}  // namespace vo::render::testing

#define REQUIRE_GL()                                                   \
  do {                                                                 \
    ASSERT_TRUE(::vo::render::testing::GlEnv::get().ok()) << "no OpenGL 3.3 window"; \
  } while (0)
