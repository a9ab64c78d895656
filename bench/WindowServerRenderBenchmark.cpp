// Rendering the whole 1728x1117 screen of the sample laptop desktop (its menu bar with 24
// extras under a camera housing) while this application shows a titled window, a shelf-like
// panel and a popped-up menu: to a PNG picture, to pixels alone (without the PNG encoding), and
// to the text transcript.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/TaskEnvironment.h"
#include "sim/Desktop.h"
#include "sim/ScreenScene.h"
#include "sim/scenario/Scenario.h"

namespace quorvane::sim {
namespace {

struct Screen {
    Screen() { env.runUntilIdle(); }

    TaskEnvironment env;
    Desktop desktop{env.loop(), Scenario::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) /
                                               "scenarios/laptop.json")};
    test::ScreenScene scene{desktop.windowSystem()};
};

void BM_RenderScreenToPng(benchmark::State& state) {
    Screen screen;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = screen.desktop.screen().png(0);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderScreenToPng)->Unit(benchmark::kMillisecond);

void BM_PaintScreenPixels(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        const Bitmap pixels = screen.desktop.screen().picture(0);
        benchmark::DoNotOptimize(pixels.pixel(0, 0));
    }
}
BENCHMARK(BM_PaintScreenPixels)->Unit(benchmark::kMillisecond);

void BM_RenderScreenToText(benchmark::State& state) {
    Screen screen;
    std::size_t length = 0;
    for (auto _ : state) {
        const std::string text = screen.desktop.screen().transcript(0);
        length = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_RenderScreenToText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvane::sim
