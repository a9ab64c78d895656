// Rendering one 1728x1117 display of the simulated window server showing a titled window, a
// shelf-like panel and a popped-up menu: to a PNG picture, to pixels alone (without the PNG
// encoding), and to the text transcript.

#include <benchmark/benchmark.h>

#include "base/TaskEnvironment.h"
#include "sim/FixedWindowHost.h"
#include "sim/ScreenScene.h"
#include "sim/windows/ScreenPainter.h"
#include "sim/windows/WindowSystem.h"
#include "sim/windows/WindowTranscript.h"

namespace quorvane::sim {
namespace {

struct Desktop {
    Desktop() {
        host.application = &system.application();
        env.runUntilIdle();
    }

    Rect display() { return system.server().toGlobal(host.displays.front().frame); }

    TaskEnvironment env;
    test::FixedWindowHost host;
    WindowList list;
    WindowSystem system{env.loop(), host, list};
    test::ScreenScene scene{system};
};

void BM_RenderScreenToPng(benchmark::State& state) {
    Desktop desktop;
    const ScreenPainter painter(desktop.system.server());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = painter.png(desktop.display());
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderScreenToPng)->Unit(benchmark::kMillisecond);

void BM_PaintScreenPixels(benchmark::State& state) {
    Desktop desktop;
    const ScreenPainter painter(desktop.system.server());
    for (auto _ : state) {
        const Bitmap pixels = painter.paint(desktop.display());
        benchmark::DoNotOptimize(pixels.pixel(0, 0));
    }
}
BENCHMARK(BM_PaintScreenPixels)->Unit(benchmark::kMillisecond);

void BM_RenderScreenToText(benchmark::State& state) {
    Desktop desktop;
    std::size_t length = 0;
    for (auto _ : state) {
        const std::string text = WindowTranscript::describe(desktop.system.server());
        length = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_RenderScreenToText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvane::sim
