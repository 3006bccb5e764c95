// Frame time of the menu and of each gameplay scene in a 1280x720 window, and the CPU time the
// renderer adds to a frame (gathering the scene and building the interface's draw lists).
// Needs a display; on a machine without one:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/render_frame_bench
// Each scene reports its median and 99th-percentile frame time beside the floor measured in the
// same run: a frame that only clears and presents the window. The gameplay scenes are measured
// with the player driving (full gas, weaving), so that the view sweeps the level as in play.
// Pin it to two cores as a small machine has them, and pick the quality with an environment
// variable (low, medium, high; medium when unset):
//   TORVANE_QUALITY=medium taskset -c 2,3 xvfb-run -a -s "-screen 0 1280x720x24" build/release/frontend/render_frame_bench
// Besides the times, each scene reports its draw calls and triangles, and the shares of the frame
// spent in the game (simulation), in gathering the view and the interface on the CPU, and waiting
// for the 3D view to be shaded and rasterised (llvmpipe's share on a software renderer), and the
// interface's draw calls, triangles and the pixels it covers per window pixel (its overdraw).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "engine/app/screen.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/mesh_primitive.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "frontend/desktop_loop.h"
#include "frontend/desktop_window.h"
#include "frontend/render_quality.h"
#include "frontend/scene_collector.h"
#include "frontend/scene_renderer.h"
#include "frontend/ui_renderer.h"

namespace {

using namespace torvane;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFrames = 240;

/// The level the game would pick for this renderer (software or not), as the settings name it.
frontend::RenderQuality Quality(bool software) {
  const char* name = std::getenv("TORVANE_QUALITY");
  const auto level = frontend::RenderQuality::Parse(name ? name : "medium");
  return frontend::RenderQuality::For(level.value_or(frontend::RenderQuality::Level::Medium), software);
}

/// The window and renderers, made once for the whole run.
struct Display {
  frontend::DesktopWindow window;
  std::unique_ptr<frontend::SceneRenderer> renderer;
  std::unique_ptr<frontend::UiRenderer> ui;
  bool ok = false;
  std::string error;

  Display() {
    if (SDL_Init(SDL_INIT_EVENTS) != 0 || !window.Open("render bench", kWidth, kHeight, false, false, error)) return;
    renderer = std::make_unique<frontend::SceneRenderer>(TORVANE_SOURCE_ASSETS "/textures");
    renderer->SetQuality(Quality(renderer->software()));
    ui = std::make_unique<frontend::UiRenderer>(TORVANE_FONT_DIR, TORVANE_SOURCE_ASSETS "/sprites");
    ok = renderer->ok();
  }
  void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }
};

Display& TheDisplay() {
  static Display d;
  return d;
}

/// CPU time of the whole process, every thread (the software renderer's included).
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// What the interface's last frame asked of the rasteriser: triangles and the
/// pixels its triangles cover (a pixel under three panels counts three times).
struct UiLoad {
  int calls = 0;
  long long triangles = 0;
  double pixels = 0;
};

UiLoad MeasureUi() {
  UiLoad load;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return load;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      load.triangles += cmd.ElemCount / 3;
      const ImVec4 clip = cmd.ClipRect;
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset + i;
        const ImVec2 p0 = list->VtxBuffer[cmd.VtxOffset + idx[0]].pos, p1 = list->VtxBuffer[cmd.VtxOffset + idx[1]].pos,
                     p2 = list->VtxBuffer[cmd.VtxOffset + idx[2]].pos;
        const double area = std::abs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) / 2;
        // Clipped roughly: a triangle wholly outside its clip rectangle covers nothing.
        if (std::max({p0.x, p1.x, p2.x}) < clip.x || std::min({p0.x, p1.x, p2.x}) > clip.z ||
            std::max({p0.y, p1.y, p2.y}) < clip.y || std::min({p0.y, p1.y, p2.y}) > clip.w)
          continue;
        load.pixels += area;
      }
    }
  }
  return load;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(benchmark::State& state, std::vector<double> frames, std::vector<double> cpu) {
  auto pct = [](std::vector<double>& v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
  };
  state.counters["median_ms"] = pct(frames, 0.5);
  state.counters["p99_ms"] = pct(frames, 0.99);
  if (!cpu.empty()) {
    state.counters["render_cpu_median_ms"] = pct(cpu, 0.5);
    state.counters["render_cpu_p99_ms"] = pct(cpu, 0.99);
  }
}

/// The floor: clear and present, nothing else.
void BM_EmptyFrame(benchmark::State& state) {
  Display& d = TheDisplay();
  if (!d.ok) {
    state.SkipWithError(("no window: " + d.error + " (run under xvfb-run)").c_str());
    return;
  }
  std::vector<double> frames;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    d.Pump();
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    d.window.Swap();
    frames.push_back(Ms(Clock::now() - t0));
  }
  Report(state, frames, {});
}

/// One scene as the desktop loop plays it: the game's frame, then the 3D view and the interface.
/// `sceneryCopies` - 1 more copies of the scene's scenery are laid over it, shifted a little (as a
/// level with that many more props along its roads), and `merge` says whether the props that stand
/// still are merged into patches.
void BM_Scene(benchmark::State& state, const std::string& scene, int sceneryCopies = 1, bool merge = true) {
  Display& d = TheDisplay();
  if (!d.ok) {
    state.SkipWithError(("no window: " + d.error + " (run under xvfb-run)").c_str());
    return;
  }
  engine::Log::SetEchoToStderr(false);
  app::HostOptions options;
  options.assetsDir = TORVANE_SOURCE_ASSETS;
  app::GameHost host(options);
  host.Boot(1.0 / 60);
  // An established player who picked the first level: the driving screen, no tutorial.
  engine::PlayerPrefs::SetInt("GameSession", 3);
  engine::PlayerPrefs::SetInt("FromMenu", 1);
  host.world().LoadScene(scene);
  const float scale = frontend::DesktopLoop::InterfaceScale(kWidth, kHeight);
  engine::Screen::SetSize(kWidth, kHeight);
  frontend::SceneCollector collector;
  collector.SetQuality(Quality(d.renderer->software()));
  collector.SetMergeStatics(merge);
  frontend::SceneRenderer& renderer = *d.renderer;
  collector.SetTextureLookup([&renderer](const std::string& n) { return renderer.textures().Find(n); });
  frontend::SceneView view;

  std::vector<double> frames, cpu, game, view3d, ui;
  int drawn = 0, culled = 0, calls = 0;
  long long triangles = 0;
  UiLoad uiLoad;
  int frameNo = 0;
  auto frame = [&](bool measure) {
    const auto t0 = Clock::now();
    d.Pump();
    // A touch of the brake hands the car to the player; then full gas, weaving gently.
    ++frameNo;
    engine::Input::SetAxis("Vertical", frameNo < 100 ? 0.0f : frameNo < 104 ? -1.0f : 1.0f);
    engine::Input::SetAxis("Horizontal", frameNo < 104 ? 0.0f : 0.6f * static_cast<float>(std::sin(frameNo / 45.0)));
    host.Frame(1.0 / 60);
    const auto t1 = Clock::now();
    collector.Collect(host.world(), static_cast<float>(kWidth) / kHeight, view);
    d.ui->BeginFrame(kWidth, kHeight, 1.0 / 60);
    d.ui->DrawWorld(host.world(), scale, {});
    const auto t2 = Clock::now();
    renderer.Draw(view, kWidth, kHeight);
    glFinish();
    const auto t3 = Clock::now();
    d.ui->EndFrame();
    glFinish();
    const auto t4 = Clock::now();
    d.window.Swap();
    if (!measure) return;
    frames.push_back(Ms(Clock::now() - t0));
    cpu.push_back(Ms(t2 - t1));
    game.push_back(Ms(t1 - t0));
    view3d.push_back(Ms(t3 - t2));
    ui.push_back(Ms(t4 - t3));
    drawn = view.meshesSeen - view.meshesCulled;
    culled = view.meshesCulled;
    calls = renderer.drawCalls();
    triangles = renderer.triangles();
    uiLoad = MeasureUi();
    uiLoad.calls = d.ui->drawCalls();
  };
  int props = 0;
  frame(false);  // the scene loads
  if (engine::GameObject* scenery = engine::GameObject::Find("Scenery")) {
    for (int k = 1; k < sceneryCopies; ++k)
      engine::Instantiate(*scenery, scenery->transform().position() + engine::Vec3(7.0f * k, 0, 11.0f * k), scenery->transform().rotation());
    std::function<void(const engine::Transform&)> count = [&](const engine::Transform& t) {
      if (t.gameObject().GetComponent<engine::MeshPrimitive>()) ++props;
      for (std::size_t i = 0; i < t.childCount(); ++i) count(*t.GetChild(i));
    };
    count(scenery->transform());
    props *= sceneryCopies;
  }
  for (int i = 1; i < 240; ++i) frame(false);  // counts down and gets going
  const double cpuBefore = ProcessCpuMs();
  for (auto _ : state) frame(true);
  const double cpuPerFrame = (ProcessCpuMs() - cpuBefore) / static_cast<double>(std::max<std::size_t>(1, frames.size()));
  Report(state, frames, cpu);
  state.counters["process_cpu_ms_per_frame"] = cpuPerFrame;
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double total = median(frames);
  state.counters["game_median_ms"] = median(game);
  state.counters["gpu_3d_median_ms"] = median(view3d);
  state.counters["gpu_ui_median_ms"] = median(ui);
  if (total > 0) {
    state.counters["share_game"] = median(game) / total;
    state.counters["share_render_cpu"] = median(cpu) / total;
    state.counters["share_raster_3d"] = median(view3d) / total;
    state.counters["share_raster_ui"] = median(ui) / total;
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["meshes_drawn"] = drawn;
  state.counters["meshes_culled"] = culled;
  state.counters["draw_calls"] = calls;
  state.counters["ui_draw_calls"] = uiLoad.calls;
  state.counters["ui_triangles"] = static_cast<double>(uiLoad.triangles);
  state.counters["ui_pixels_per_window_pixel"] = uiLoad.pixels / (kWidth * kHeight);
  state.counters["scenery_props"] = props;
  state.counters["merged_props"] = static_cast<double>(collector.statics().memberCount());
  state.counters["resolution_scale"] = renderer.quality().resolutionScale;
  state.counters["shadow_map"] = renderer.quality().shadowMapSize;
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("EmptyFrame", BM_EmptyFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
  for (const char* scene : {"MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"})
    benchmark::RegisterBenchmark(scene, [s = std::string(scene)](benchmark::State& st) { BM_Scene(st, s); })
        ->Iterations(kFrames)
        ->Unit(benchmark::kMillisecond);
  // Draw calls and frame time as the props grow, merged and not.
  for (int copies : {1, 2, 4})
    for (bool merge : {true, false})
      benchmark::RegisterBenchmark(("SnowProps/x" + std::to_string(copies) + (merge ? "/merged" : "/unmerged")).c_str(),
                                   [copies, merge](benchmark::State& st) { BM_Scene(st, "SnowEnvironment", copies, merge); })
          ->Iterations(kFrames)
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
