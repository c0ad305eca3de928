// Loading costs of the resource layer, each against a reference in the same run:
// converting a full-screen 24-bit TGA to RGB565 against memcpy of the same pixel bytes, and an
// INI lookup near the end of a layout file against a plain search for the same line.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "res/image.h"
#include "res/ini.h"

namespace {

constexpr int kW = 640, kH = 480;

std::vector<uint8_t> Background() {
  std::vector<uint8_t> f(18, 0);
  f[2] = 2;
  f[12] = kW & 0xFF, f[13] = kW >> 8, f[14] = kH & 0xFF, f[15] = kH >> 8, f[16] = 24;
  for (int i = 0; i < kW * kH * 3; ++i) f.push_back(static_cast<uint8_t>(i * 7));
  return f;
}

void BM_MemcpyPicture(benchmark::State& state) {
  std::vector<uint8_t> src(kW * kH * 3), dst(kW * kH * 3);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_MemcpyPicture);

void BM_ConvertTgaTo565(benchmark::State& state) {
  cTGAImage img;
  img.LoadFromMemory(FileData::Own(Background()));
  std::vector<uint8_t> px(kW * kH * 2);
  for (auto _ : state) {
    img.Convert(px, 0, 2, kW * 2, 5, 6, 5, 0, 11, 5, 0, 0, kW, kH);
    benchmark::DoNotOptimize(px.data());
  }
}
BENCHMARK(BM_ConvertTgaTo565);

void BM_ConvertTgaHalfSize(benchmark::State& state) {
  cTGAImage img;
  img.LoadFromMemory(FileData::Own(Background()));
  std::vector<uint8_t> px(kW * kH / 2);
  for (auto _ : state) {
    img.Convert(px, 0, 2, kW, 5, 6, 5, 0, 11, 5, 0, 0, kW / 2, kH / 2);
    benchmark::DoNotOptimize(px.data());
  }
}
BENCHMARK(BM_ConvertTgaHalfSize);

std::string Layout() {
  std::string text;
  for (int s = 0; s < 40; ++s) {
    text += "[widget" + std::to_string(s) + "]\r\n";
    for (const char* k : {"type", "x", "y", "xs", "ys", "name", "font", "sndNormalActive"})
      text += std::string(k) + "=" + std::to_string(s * 13) + "\r\n";
  }
  return text;
}

void BM_PlainSearch(benchmark::State& state) {
  const std::string text = Layout();
  for (auto _ : state) benchmark::DoNotOptimize(text.find("[widget39]\r\nsndNormalActive"));
}
BENCHMARK(BM_PlainSearch);

void BM_IniLookup(benchmark::State& state) {
  const std::string text = Layout();
  FileSave("bench_layout.ini", text.data(), static_cast<int>(text.size()));
  for (auto _ : state)
    benchmark::DoNotOptimize(IniGetString("bench_layout.ini", "widget39", "sndNormalActive"));
  std::remove("bench_layout.ini");
}
BENCHMARK(BM_IniLookup);

}  // namespace

BENCHMARK_MAIN();
