// The program window: SDL2 window with an OpenGL 3.3 core context (through libepoxy), or a null
// window without any display when the graphics mode is Null. Also device facts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

union SDL_Event;
struct SDL_Window;

namespace vo::render {

enum class GraphicsMode : uint8_t {
  Auto,  // Null when VOLMIR_HEADLESS is set (not "0"), else OpenGL
  Gl,
  Null,
};
// Resolves Auto from the environment.
GraphicsMode resolve_mode(GraphicsMode m);

struct WindowOptions {
  std::string title = "Volmir Online";
  int width = 1280, height = 720;
  bool vsync = true;
  bool resizable = true;
  bool fullscreen = false;
  bool hidden = false;
  GraphicsMode mode = GraphicsMode::Auto;
  // Use SDL's off-screen driver unless SDL_VIDEODRIVER names another (tests, benchmarks).
  bool offscreen_driver = false;
  // Mesa's threaded GL dispatch: the driver's own work (on a software rasterizer the vertex
  // shading, clipping and binning of every draw) runs on a thread of its own while the program
  // goes on with its frame. On by default where the environment does not name `mesa_glthread`
  // (a value set there wins); off sets it to false. It is read when the first window's driver
  // starts, so it holds for the whole process. Other drivers ignore it.
  bool threaded_gl = true;

  // A hidden OpenGL window without vsync on the off-screen driver: pictures drawn without a
  // display (tests, benchmarks, screenshots).
  static WindowOptions offscreen(int width, int height) {
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.vsync = false;
    o.mode = GraphicsMode::Gl;
    o.offscreen_driver = true;
    return o;
  }
};

class Window {
 public:
  // Opens the window. When OpenGL cannot start (no display, no 3.3 context), the window falls
  // back to Null and `error` tells why; it never fails outright.
  static std::unique_ptr<Window> open(const WindowOptions& opt, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool is_null() const { return sdl_ == nullptr; }
  // Drawable size in pixels.
  glm::ivec2 size() const { return size_; }
  // Drawable pixels per window point (above 1 on high-density screens); SDL reports mouse and
  // touch positions in points, so Input::pixel_scale should take this value.
  glm::vec2 pixels_per_point() const;
  void set_size(glm::ivec2 s);
  bool fullscreen() const { return fullscreen_; }
  void set_fullscreen(bool on);
  void toggle_fullscreen() { set_fullscreen(!fullscreen_); }
  bool vsync() const { return vsync_; }
  void set_vsync(bool on);
  void set_title(const std::string& t);
  // Handles window events (size changes); returns true when the event was a window event.
  bool handle_event(const SDL_Event& e);
  // Presents the frame.
  void swap();
  // Frames presented so far.
  uint64_t swaps() const { return swaps_; }
  void make_current();
  SDL_Window* sdl() const { return sdl_; }
  // Interface scale factor for 2D controls (set by the options).
  float ui_scale = 1.0f;
  // Incremented whenever the size changes.
  uint64_t size_serial() const { return size_serial_; }

 private:
  Window() = default;
  SDL_Window* sdl_ = nullptr;
  void* gl_ = nullptr;
  glm::ivec2 size_{0, 0};
  bool fullscreen_ = false;
  bool vsync_ = true;
  uint64_t size_serial_ = 0;
  uint64_t swaps_ = 0;
};

struct DeviceInfo {
  bool is_mobile = false;
  std::string platform;      // "Linux", "Android", ...
  std::string model;         // device model where known, else the platform
  int cpu_count = 1;
  int memory_mb = 0;
  glm::ivec2 screen_size{0, 0};
  float screen_dpi = 96.0f;
  std::string gl_renderer;   // adapter name (empty without OpenGL)
  std::string gl_version;
};
// Facts about the device; the GL strings are filled when a GL window is open.
DeviceInfo device_info(const Window* window = nullptr);

}  // namespace vo::render
