// In-process cost of building the main window (offscreen): construction and the first paint.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "config/AppPaths.h"
#include "config/MuxConfig.h"
#include "shell/QR7714_Conf.h"

namespace {

// Each iteration builds a new window from an empty record and renders it with grab(), so
// construction and the first paint are timed together; the folder and its configuration are made
// once, outside the timed loop.
void BM_MainWindowBuildAndPaint(benchmark::State& state) {
  QTemporaryDir dir;
  const AppPaths paths = PathsBeside(dir.path().toStdString());
  EnsureConfigDir(paths);
  MuxConfig record{};
  for (auto _ : state) {
    Tfrm_CfgMux window(record, paths);
    benchmark::DoNotOptimize(window.grab());
  }
}
BENCHMARK(BM_MainWindowBuildAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Overwrite is 0, so a platform already set in the environment wins; this must come before
  // QApplication, which picks its platform when constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
