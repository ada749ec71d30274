/*
 * Opens an SDL window with an OpenGL core context, or yields a window without handles when
 * graphics are off or fail to start, and gathers device facts. open() sets the environment first,
 * then starts SDL video, creates window and context, and reads the drawable size. The other
 * methods test the handles, so callers can use a null window in the same way. The size is kept in
 * drawable pixels, and a serial rises when it changes.
 */
#include "platform/render/window.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <glm/common.hpp>

#include "core/log.h"

namespace vo::render {

GraphicsMode resolve_mode(GraphicsMode m) {
  if (m != GraphicsMode::Auto) return m;
  const char* h = std::getenv("VOLMIR_HEADLESS");
  // Unset, empty and exactly "0" mean OpenGL; any other value, even "false", selects Null.
  if (h && *h && std::strcmp(h, "0") != 0) return GraphicsMode::Null;
  return GraphicsMode::Gl;
}

std::unique_ptr<Window> Window::open(const WindowOptions& opt, std::string* error) {
  std::unique_ptr<Window> w(new Window());
  w->size_ = {std::max(1, opt.width), std::max(1, opt.height)};
  w->vsync_ = opt.vsync;
  w->fullscreen_ = opt.fullscreen;
  // The null window already has the requested size, raised to at least 1 by 1, and the wanted
  // flags.
  if (resolve_mode(opt.mode) == GraphicsMode::Null) return w;

  // The message is built first because the clean-up calls may replace SDL's error text. Clearing
  // both handles makes is_null() true and keeps the destructor from freeing them twice. w is
  // captured by reference, so returning it needs an explicit move.
  auto fail = [&](const char* what) {
    std::string msg = vo::format("%s: %s", what, SDL_GetError());
    log::printf("janela: %s; seguindo sem gráficos", msg.c_str());
    if (error) *error = msg;
    if (w->gl_) SDL_GL_DeleteContext(w->gl_);
    if (w->sdl_) SDL_DestroyWindow(w->sdl_);
    w->gl_ = nullptr;
    w->sdl_ = nullptr;
    return std::move(w);
  };
  if (opt.offscreen_driver) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Before the driver starts: Mesa reads its options when the video driver opens its display.
  setenv("mesa_glthread", opt.threaded_gl ? "true" : "false", opt.threaded_gl ? 0 : 1);
  // The software rasterizer's threads, where the environment does not name them: on a machine of
  // many cores, three fewer than the cores, which the frame's own thread, the GL thread and a
  // worker keep busy. With a thread on every core those three are pre-empted by the rasterizer's
  // and every scene waits for them. The pictures are the same whatever the count.
  if (const int cores = SDL_GetCPUCount(); cores > 8)
    setenv("LP_NUM_THREADS", std::to_string(cores - 3).c_str(), 0);
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail("SDL video");
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (opt.hidden) flags |= SDL_WINDOW_HIDDEN;
  w->sdl_ = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w->size_.x, w->size_.y, flags);
  if (!w->sdl_) return fail("SDL_CreateWindow");
  w->gl_ = SDL_GL_CreateContext(w->sdl_);
  if (!w->gl_) return fail("OpenGL 3.3");
  // SDL_GL_CreateContext has already made the context current, which this query needs; version 3.3
  // is reported as 33.
  if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 indisponível");
  SDL_GL_MakeCurrent(w->sdl_, w->gl_);
  w->set_vsync(opt.vsync);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(w->sdl_, &dw, &dh);
  // On a high-density screen 1280 by 720 points may be 2560 by 1440 pixels; the pixel count is
  // what size() must report.
  if (dw > 0 && dh > 0) w->size_ = {dw, dh};
  return w;
}

Window::~Window() {
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (sdl_) SDL_DestroyWindow(sdl_);
}

void Window::set_size(glm::ivec2 s) {
  // The request is in window points. With a real window it is replaced by the drawable size in
  // pixels, without waiting for the resize event.
  s = glm::max(s, glm::ivec2(1));
  if (sdl_) {
    SDL_SetWindowSize(sdl_, s.x, s.y);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sdl_, &dw, &dh);
    if (dw > 0 && dh > 0) s = {dw, dh};
  }
  if (s != size_) {
    size_ = s;
    ++size_serial_;
  }
}

void Window::set_fullscreen(bool on) {
  fullscreen_ = on;
  if (sdl_) SDL_SetWindowFullscreen(sdl_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::set_vsync(bool on) {
  vsync_ = on;
  if (sdl_ && gl_) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::set_title(const std::string& t) {
  if (sdl_) SDL_SetWindowTitle(sdl_, t.c_str());
}

bool Window::handle_event(const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT) return false;
  // Events of other SDL windows are left to their owners; a null window has no id to compare and
  // accepts any window event.
  if (sdl_ && SDL_GetWindowID(sdl_) != e.window.windowID) return false;
  if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
    glm::ivec2 s{e.window.data1, e.window.data2};
    if (sdl_) SDL_GL_GetDrawableSize(sdl_, &s.x, &s.y);
    s = glm::max(s, glm::ivec2(1));
    // One resize can arrive as both event kinds, or after set_size() has stored it; the comparison
    // counts it once.
    if (s != size_) {
      size_ = s;
      ++size_serial_;
    }
  }
  return true;
}

glm::vec2 Window::pixels_per_point() const {
  if (!sdl_) return {1, 1};
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl_, &w, &h);
  if (w <= 0 || h <= 0) return {1, 1};
  return {float(size_.x) / float(w), float(size_.y) / float(h)};
}

void Window::swap() {
  ++swaps_;
  if (sdl_) SDL_GL_SwapWindow(sdl_);
}

void Window::make_current() {
  if (sdl_ && gl_) SDL_GL_MakeCurrent(sdl_, gl_);
}

DeviceInfo device_info(const Window* window) {
  DeviceInfo d;
  d.platform = SDL_GetPlatform();
  d.is_mobile = d.platform == "Android" || d.platform == "iOS";
  d.model = d.platform;
  d.cpu_count = std::max(1, SDL_GetCPUCount());
  d.memory_mb = SDL_GetSystemRAM();
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_DisplayMode mode;
    int disp = (window && window->sdl()) ? SDL_GetWindowDisplayIndex(window->sdl()) : 0;
    // SDL gives a negative index on failure; the first display is then used.
    if (disp < 0) disp = 0;
    if (SDL_GetDesktopDisplayMode(disp, &mode) == 0) d.screen_size = {mode.w, mode.h};
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (SDL_GetDisplayDPI(disp, &ddpi, &hdpi, &vdpi) == 0 && ddpi > 0) d.screen_dpi = ddpi;
  }
  // glGetString needs the window's context to be current on the calling thread.
  if (window && !window->is_null()) {
    const GLubyte* r = glGetString(GL_RENDERER);
    const GLubyte* v = glGetString(GL_VERSION);
    if (r) d.gl_renderer = reinterpret_cast<const char*>(r);
    if (v) d.gl_version = reinterpret_cast<const char*>(v);
  }
  return d;
}

}  // namespace vo::render
