// Frame time of the real client: the main scene and the world hub started as `--class=guardiao`
// starts them (default options, seed and start position) in an off-screen 1280 x 720 window,
// through the loading gate, then a fixed path: standing, the camera turning a full circle, and
// walking across a chunk border so that streaming and meshing run during the frames timed.
// Variants: shadows at the default quality, shadows off, the low shadow quality. Reports frame
// p50/p95/p99/max, the frames above 33 ms during the walk, the tree step's CPU time (the hub's
// step and the shell's), the main thread's CPU time drawing a frame (on a software rasterizer
// its vertex work, which bounds the frame), draw calls, triangles (of the items drawn and those
// sent to GL, camera and shadow passes) and shadow casters per frame (with the kept map's redraws,
// the casters drawn into it over what it held, and the moving casters drawn over it), the
// process's CPU time per frame over all its threads (on a software rasterizer the drawing work
// itself, which other load on the machine changes less than the frame time), the CPU time per
// frame of a threaded driver's own GL thread (`gl_thread_ms`: on a software rasterizer its vertex
// work, triangle setup and binning), the process's peak resident memory over the variant (from its
// start: the peak is reset there), per-pass CPU and GPU times from a second
// pass over the standing frames with the renderer's pass timers on, and from a third with each
// pass finished before the next starts (`serial_*`: each pass's whole cost, vertex and pixel
// work together). What a walking frame adds over a standing one: the mean of each, the front
// end's CPU time (`culling_ms`), the uploads a frame (the most, their bytes and CPU time), the
// most of the worker's chunk pieces shown in a frame, and the worst walking frame's breakdown.
// With VOLMIR_FRAME_SHOT=PREFIX in the environment it also saves the window picture of one start
// scene frame (the same fixed steps every run) as PREFIX_<variant>.png, to compare a change of
// the renderer against. With VOLMIR_FRAME_LOG=PREFIX it writes PREFIX_<variant>.txt, one line a
// timed frame: index, phase (stand, turn, walk), frame ms, uploads, upload KB, the kept shadow
// map's redraws and top-ups, the moving casters drawn over it, the main thread's drawing CPU ms
// and the tree step's CPU ms. `over33_*` count the frames above 33 ms by phase: the first 21
// timed frames (start: the loading screen still fades out over the world), the rest of the
// standing ones, turning, walking.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/files.h"
#include "core/log.h"
#include "game/shell/client/main_scene.h"
#include "game/shell/settings.h"
#include "game/world/client/world_hub.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace {

using namespace vo;

double thread_cpu_ms() { return thread_cpu_time() * 1e3; }

double pct(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// The driver's own GL thread (a threaded driver's "…:gl0"), 0 without one. On a software
// rasterizer that thread does the vertex work, clipping, triangle setup and binning of everything
// queued.
pid_t gl_thread() {
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ":gl0") == 0)
      return pid_t(std::stol(task.path().filename().string()));
  }
  return 0;
}

// The CPU time a thread of this process has run so far, in ms.
double thread_run_ms(pid_t tid) {
  std::ifstream sched("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  double run_ns = 0;
  sched >> run_ns;
  return run_ns / 1e6;
}

// Starts the process's peak of resident memory afresh at what it holds now: the variants run one
// after another in one process, and each reports its own peak, not the earlier ones'.
void reset_peak_memory() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
}

// The process's peak of resident memory (VmHWM) in MB since it was last reset.
double peak_memory_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_maxrss) / 1024.0;
}

world::WorldHub* find_hub(Node* n) {
  if (auto* h = dynamic_cast<world::WorldHub*>(n)) return h;
  for (auto& c : n->children())
    if (auto* h = find_hub(c.get())) return h;
  return nullptr;
}

// Shadow options by variant: the default ("Altas"), off, the low quality ("Médias").
constexpr int kShadowIndex[3] = {2, 0, 1};
const char* const kVariantName[3] = {"shadows_default", "shadows_off", "shadows_low"};

void BM_ClientFrame(benchmark::State& state) {
  log::set_quiet(true);
  const int variant = int(state.range(0));
  reset_peak_memory();
  // A fresh options store: the defaults a new player gets.
  const auto dir = std::filesystem::temp_directory_path() / ("volmir_bench_frame_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  files::set_data_dir(dir);
  auto window = render::Window::open(render::WindowOptions::offscreen(1280, 720));
  if (window->is_null()) {
    state.SkipWithError("no OpenGL 3.3 window");
    return;
  }
  render::Renderer renderer(window.get());
  SceneTree tree;
  shell::CommandLine cli;
  cli.set("class", "guardiao");
  shell::Settings settings(shell::DeviceInfo::detect());
  auto* main = static_cast<shell::MainScene*>(tree.set_scene(
      std::make_unique<shell::MainScene>(cli, window.get(), &renderer, shell::ShellServices{&settings})));
  settings.set_index("shadows", kShadowIndex[variant]);
  main->apply_settings();
  world::WorldHub* hub = main->viewport() ? find_hub(main->viewport()) : nullptr;
  if (!hub) {
    state.SkipWithError("no world hub");
    return;
  }
  const double dt = 1.0 / 60.0;
  auto frame = [&] {
    tree.step(dt);
    renderer.draw_frame(tree);
    main->after_draw();
    renderer.present();
  };
  // The loading gate: the 3 x 3 chunks around the start point, then a few frames of warm-up.
  for (int i = 0; i < 3000 && hub->loaded_chunks() < 9; ++i) frame();
  for (int i = 0; i < 30; ++i) frame();
  // The start scene's window picture, to compare a change of the renderer against: the same
  // frame of the same fixed steps every run, once the loading screen has gone.
  if (const char* shot = std::getenv("VOLMIR_FRAME_SHOT")) {
    for (int i = 0; i < 90; ++i) frame();
    tree.step(dt);
    renderer.draw_frame(tree);
    renderer.save_window_png(std::string(shot) + "_" + kVariantName[variant] + ".png");
    main->after_draw();
    renderer.present();
  }

  std::vector<double> ms, step_ms, draw_cpu, cull_ms, up_ms, up_count, up_bytes, shadow_work, redraws, top_ups,
      moving_drawn;
  double shown_pieces = 0, shown_bytes = 0;  // the most of the worker's chunk pieces shown in a frame
  double draws = 0, tris = 0, tris_sent = 0, shadow_tris = 0, shadow_sent = 0, casters = 0, maps_drawn = 0,
         maps_topped_up = 0, moving = 0;
  int frames = 0;
  int walk_slow = 0;  // frames above 33 ms while walking across the chunk border
  const glm::vec3 start = hub->hero().position();
  auto timed = [&](auto&& move) {
    move();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = thread_cpu_ms();
    tree.step(dt);
    step_ms.push_back(thread_cpu_ms() - c0);
    const double d0 = thread_cpu_ms();
    renderer.draw_frame(tree);
    main->after_draw();
    renderer.present();
    draw_cpu.push_back(thread_cpu_ms() - d0);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    const render::FrameStats& st = renderer.stats();
    cull_ms.push_back(st.culling_ms);
    up_ms.push_back(st.upload_ms);
    up_count.push_back(double(st.surfaces_uploaded + st.instance_uploads));
    up_bytes.push_back(double(st.bytes_uploaded));
    shadow_work.push_back(double(st.shadow_maps_drawn + st.shadow_maps_topped_up));
    redraws.push_back(double(st.shadow_maps_drawn));
    top_ups.push_back(double(st.shadow_maps_topped_up));
    moving_drawn.push_back(double(st.shadow_moving_casters));
    if (const terrain::VoxelTerrain* vox = hub->streaming().vox) {
      shown_pieces = std::max(shown_pieces, double(vox->last_shown().pieces));
      shown_bytes = std::max(shown_bytes, double(vox->last_shown().bytes));
    }
    draws += st.draw_calls;
    tris += double(st.triangles);
    tris_sent += double(st.triangles_sent);
    shadow_tris += double(st.shadow_triangles);
    shadow_sent += double(st.shadow_triangles_sent);
    casters += st.shadow_draws;
    maps_drawn += st.shadow_maps_drawn;
    maps_topped_up += st.shadow_maps_topped_up;
    moving += st.shadow_moving_casters;
    ++frames;
  };
  rusage ru0{};
  getrusage(RUSAGE_SELF, &ru0);
  const pid_t gl_tid = gl_thread();
  const double gl0 = thread_run_ms(gl_tid);
  size_t stand_from = 0, stand_to = 0, turn_to = 0, walk_from = 0;
  for (auto _ : state) {
    // Standing: one second.
    stand_from = ms.size();
    for (int i = 0; i < 60; ++i) timed([] {});
    stand_to = ms.size();
    // A full turn of the camera in three seconds.
    for (int i = 0; i < 180; ++i) timed([&] { hub->rig().cam_yaw_target += 360.0 / 180.0; });
    turn_to = ms.size();
    // Walking east at 6 units a second for six seconds: across the border of the start chunk.
    walk_from = ms.size();
    for (int i = 0; i < 360; ++i)
      timed([&] { hub->place_hero(start + glm::vec3(6.0f * float(dt) * float(i + 1), 0.0f, 0.0f)); });
    walk_slow += int(std::count_if(ms.begin() + std::ptrdiff_t(walk_from), ms.end(), [](double m) { return m > 33.0; }));
  }
  constexpr size_t kStartFrames = 21;
  auto phase = [&](size_t i) {
    return i < stand_to ? (i - stand_from < kStartFrames ? 0 : 1) : i < turn_to ? 2 : 3;
  };
  int over33[4] = {};
  for (size_t i = stand_from; i < ms.size(); ++i) over33[phase(i)] += ms[i] > 33.0;
  const char* const kPhase[4] = {"stand", "stand", "turn", "walk"};
  if (const char* log = std::getenv("VOLMIR_FRAME_LOG")) {
    if (FILE* f = std::fopen((std::string(log) + "_" + kVariantName[variant] + ".txt").c_str(), "w")) {
      for (size_t i = stand_from; i < ms.size(); ++i)
        std::fprintf(f, "%zu %s %.2f %.0f %.1f %.0f %.0f %.0f %.2f %.2f\n", i - stand_from, kPhase[phase(i)], ms[i],
                     up_count[i], up_bytes[i] / 1024.0, redraws[i], top_ups[i], moving_drawn[i], draw_cpu[i],
                     step_ms[i]);
      std::fclose(f);
    }
  }
  state.counters["over33_start"] = over33[0];
  state.counters["over33_stand"] = over33[1];
  state.counters["over33_turn"] = over33[2];
  state.counters["over33_walk"] = over33[3];
  state.counters["p50_ms"] = pct(ms, 0.50);
  state.counters["p95_ms"] = pct(ms, 0.95);
  state.counters["p99_ms"] = pct(ms, 0.99);
  state.counters["max_ms"] = pct(ms, 1.0);
  state.counters["walk_over_33ms"] = walk_slow;
  state.counters["step_cpu_ms"] = pct(step_ms, 0.50);
  state.counters["step_cpu_max_ms"] = pct(step_ms, 1.0);
  state.counters["draw_cpu_ms"] = pct(draw_cpu, 0.50);
  // What a walking frame adds over a standing one, and where the worst walking frame went: the
  // tree's step (streaming, the chunk arrivals made into nodes), the front end's culling, the
  // uploads at first draw, and the shadow map's redraws and top-ups.
  auto mean = [](const std::vector<double>& v, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += v[i];
    return to > from ? sum / double(to - from) : 0.0;
  };
  const size_t walk_to = ms.size();
  state.counters["stand_ms"] = mean(ms, stand_from, stand_to);
  state.counters["walk_ms"] = mean(ms, walk_from, walk_to);
  state.counters["culling_ms"] = pct(cull_ms, 0.50);
  state.counters["culling_ms_max"] = pct(cull_ms, 1.0);
  state.counters["upload_ms_max"] = pct(up_ms, 1.0);
  state.counters["uploads_max"] = pct(up_count, 1.0);
  state.counters["upload_kb_max"] = pct(up_bytes, 1.0) / 1024.0;
  state.counters["shown_pieces_max"] = shown_pieces;
  state.counters["shown_kb_max"] = shown_bytes / 1024.0;
  state.counters["walk_uploads"] = mean(up_count, walk_from, walk_to);
  state.counters["walk_upload_kb"] = mean(up_bytes, walk_from, walk_to) / 1024.0;
  if (walk_to > walk_from) {
    const size_t w = size_t(std::max_element(ms.begin() + std::ptrdiff_t(walk_from), ms.end()) - ms.begin());
    state.counters["worst_walk_ms"] = ms[w];
    state.counters["worst_walk_step_ms"] = step_ms[w];
    state.counters["worst_walk_draw_cpu_ms"] = draw_cpu[w];
    state.counters["worst_walk_culling_ms"] = cull_ms[w];
    state.counters["worst_walk_upload_ms"] = up_ms[w];
    state.counters["worst_walk_uploads"] = up_count[w];
    state.counters["worst_walk_upload_kb"] = up_bytes[w] / 1024.0;
    state.counters["worst_walk_shadow_redraws"] = shadow_work[w];
  }
  state.counters["draws"] = draws / frames;
  state.counters["tris"] = tris / frames;
  state.counters["tris_sent"] = tris_sent / frames;
  state.counters["shadow_tris"] = shadow_tris / frames;
  state.counters["shadow_tris_sent"] = shadow_sent / frames;
  state.counters["shadow_casters"] = casters / frames;
  state.counters["shadow_redraws"] = maps_drawn / frames;
  state.counters["shadow_top_ups"] = maps_topped_up / frames;
  state.counters["shadow_moving"] = moving / frames;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  auto tv_ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  state.counters["proc_cpu_ms"] =
      (tv_ms(ru.ru_utime) + tv_ms(ru.ru_stime) - tv_ms(ru0.ru_utime) - tv_ms(ru0.ru_stime)) / frames;
  state.counters["peak_mb"] = peak_memory_mb();
  if (gl_tid) state.counters["gl_thread_ms"] = (thread_run_ms(gl_tid) - gl0) / frames;

  // Where the time goes: the standing frames again, with the pass timers on.
  renderer.pass_timers = true;
  double cpu[render::kRenderPasses] = {}, gpu[render::kRenderPasses] = {};
  int gpu_frames = 0;
  for (int i = 0; i < 60; ++i) {
    frame();
    const render::FrameStats& st = renderer.stats();
    for (int p = 0; p < render::kRenderPasses; ++p) cpu[p] += st.cpu_ms[p] / 60.0;
    if (st.gpu_timed) {
      ++gpu_frames;
      for (int p = 0; p < render::kRenderPasses; ++p) gpu[p] += st.gpu_ms[p];
    }
  }
  // And once more with each pass finished before the next starts: every pass's whole cost.
  renderer.pass_timers_serial = true;
  double serial[render::kRenderPasses] = {};
  for (int i = 0; i < 60; ++i) {
    frame();
    const render::FrameStats& st = renderer.stats();
    for (int p = 0; p < render::kRenderPasses; ++p) serial[p] += st.cpu_ms[p] / 60.0;
  }
  renderer.pass_timers_serial = false;
  renderer.pass_timers = false;
  for (int p = 0; p < render::kRenderPasses; ++p) {
    const std::string name = render::render_pass_name(render::RenderPass(p));
    state.counters["cpu_" + name + "_ms"] = cpu[p];
    state.counters["serial_" + name + "_ms"] = serial[p];
    if (gpu_frames) state.counters["gpu_" + name + "_ms"] = gpu[p] / gpu_frames;
  }
  state.SetLabel(kVariantName[variant]);
  tree.set_scene(nullptr);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ClientFrame)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
