// Frames per second through the effect chains, per effect and together, mono
// and stereo, at the device's smallest and largest block, with the channel
// workers on threads of their own and inline on the caller.
//
// Counters: items_per_second = input frames per second; realtime = that over
// 44100; worst_ms = the slowest block against budget_ms, the block's own length.
// Every block the chain gives is hashed; the same blocks from a chain with the
// other placement of its channel work (inline for a threaded chain, threaded
// for an inline one), made after the timing, must hash the same. And a fresh
// chain, streamed over a few blocks of the signal as an edit streams it, must
// give what its effects give worked out plainly (PlainEffects.h), else FAIL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchChains.h"
#include "PlainEffects.h"
#include "../CheckedMain.h"

namespace {

std::vector<short> Signal(size_t samples) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-3000, 3000);
  std::vector<short> out(samples);
  for (size_t i = 0; i < samples; ++i) {
    out[i] = static_cast<short>(8000.0 * std::sin(i * 0.031) + noise(random));
  }
  return out;
}

uint64_t Hash(uint64_t h, const short* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) h = (h ^ static_cast<uint16_t>(samples[i])) * 1099511628211ull;
  return h;
}

// The blocks the timed loop feeds, in its order: the hash of what comes out.
uint64_t HashOfBlocks(CZelmo& chain, const std::vector<short>& source, short channels, uint32_t block, int64_t blocks) {
  const size_t samples = size_t{block} * channels;
  std::vector<short> work(size_t{block + 16384} * channels);
  uint64_t h = 1469598103934665603ull;
  size_t at = 0;
  for (int64_t i = 0; i < blocks; ++i) {
    const uint32_t frames = chain.GetMinSamplesNeededForOutput();
    std::memcpy(work.data(), source.data() + at, size_t{frames} * channels * sizeof(short));
    chain.ProcessAudio(work.data(), frames);
    h = Hash(h, work.data(), samples);
    at = (at + samples) % (samples * 8);
  }
  return h;
}

// What the chain gives for all of in, streamed block by block as an edit streams it.
std::vector<short> Streamed(CZelmo& chain, const std::vector<short>& in, short channels, uint32_t block) {
  const size_t frames = in.size() / static_cast<size_t>(channels);
  std::vector<short> work(size_t{block + 16384} * channels), out;
  out.reserve(in.size());
  size_t read = 0;
  while (out.size() < in.size()) {
    const uint32_t need = chain.GetMinSamplesNeededForOutput();
    const size_t got = std::min<size_t>(need, frames - read);
    std::copy_n(in.begin() + static_cast<ptrdiff_t>(read * channels), got * channels, work.begin());
    std::fill(work.begin() + static_cast<ptrdiff_t>(got * channels), work.end(), 0);
    chain.ProcessAudio(work.data(), need);
    const size_t keep = std::min<size_t>(size_t{block} * channels, in.size() - out.size());
    out.insert(out.end(), work.begin(), work.begin() + static_cast<ptrdiff_t>(keep));
    read += got;
  }
  return out;
}

// The chain's effects worked out plainly on one channel; stages in the chain's
// order, each on the spans the one before allows.
std::vector<bench::Span> Plain(int bits, const std::vector<short>& in, int channels, int channel) {
  if (bits == bench::kChorus) return bench::ReferencePhaser(in, channels, channel, bench::DefaultChorus());
  if (bits == bench::kFlange) return bench::ReferencePhaser(in, channels, channel, bench::DefaultFlange());
  if (bits == bench::kEqualizer) {
    return bench::ReferenceEqualizer(in, channels, channel, bench::ProgramBands(), bench::DefaultEqualizer().left);
  }
  std::vector<bench::Span> out;
  for (const double v : bench::ChannelOf(in, channels, channel)) out.push_back({v, v});
  if (bits & bench::kEcho) {
    const EchoParams p = bench::DefaultEcho();
    out = bench::Then(out, [&](const std::vector<double>& x) { return bench::ReferenceTaps(x, p.dryGainLeft, bench::EchoCopies(p)); });
  }
  if (bits & bench::kReverb) {
    const ReverbParams p = bench::DefaultReverb();
    out = bench::Then(out, [&](const std::vector<double>& x) { return bench::ReferenceTaps(x, p.dryGainLeft, bench::ReverbCopies(p)); });
  }
  if (bits & bench::kLevels) {
    // The points BuildChain sets: 1.0 every 20 s from 0, 0.5 ten seconds after each.
    std::vector<std::pair<double, double>> points;
    for (uint32_t s = 0; s < 600; s += 10) points.push_back({s * 44100.0, (s / 10) % 2 ? 0.5 : 1.0});
    out = bench::Then(out, [&](const std::vector<double>& x) { return bench::ReferenceLevels(x, points); });
  }
  return out;
}

// A fresh chain over four blocks and a second of the signal against the plain result.
bench::PlainOff OffThePlain(int bits, short channels, uint32_t block) {
  const std::vector<short> in = Signal((size_t{block} * 4 + 44100) * channels);
  auto chain = bench::BuildChain(bits, channels, block);
  const std::vector<short> ours = Streamed(*chain, in, channels, block);
  std::vector<bench::Span> expected[2];
  for (int c = 0; c < channels; ++c) expected[c] = Plain(bits, in, channels, c);
  return bench::CompareWithPlain(ours, expected, channels);
}

void ChainBench(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  const short channels = static_cast<short>(state.range(1));
  const uint32_t block = static_cast<uint32_t>(state.range(2));
  const bool inlineWorkers = state.range(3) != 0;
  ZelmoSetInlineWorkers(inlineWorkers);
  auto chain = bench::BuildChain(bits, channels, block);
  ZelmoSetInlineWorkers(false);

  // The equalizer asks for up to 2N frames more than a block while it fills.
  const size_t samples = size_t{block} * channels;
  const size_t room = size_t{block + 16384} * channels;
  const std::vector<short> source = Signal(samples * 8 + room);
  std::vector<short> work(room);
  size_t at = 0;
  double worst = 0;
  int64_t changed = 0;
  uint64_t hash = 1469598103934665603ull;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const uint32_t frames = chain->GetMinSamplesNeededForOutput();
    std::memcpy(work.data(), source.data() + at, size_t{frames} * channels * sizeof(short));
    chain->ProcessAudio(work.data(), frames);
    worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    hash = Hash(hash, work.data(), samples);
    changed += !std::equal(work.begin(), work.begin() + static_cast<long>(samples), source.begin() + static_cast<long>(at));
    benchmark::DoNotOptimize(work.data());
    at = (at + samples) % (samples * 8);
  }
  // A chain that leaves every block as it came is broken, not fast.
  if (changed == 0) {
    state.SkipWithError("FAIL: the chain changed no block");
    return;
  }
  ZelmoSetInlineWorkers(!inlineWorkers);
  auto other = bench::BuildChain(bits, channels, block);
  ZelmoSetInlineWorkers(false);
  if (HashOfBlocks(*other, source, channels, block, state.iterations()) != hash) {
    state.SkipWithError("FAIL: the blocks differ from the chain's with its channel work placed the other way");
    return;
  }
  const bench::PlainOff off = OffThePlain(bits, channels, block);
  if (off.differing != 0) {
    const std::string why = "FAIL: " + std::to_string(off.differing) + " samples off the plain effect, by up to " +
                            std::to_string(static_cast<int>(std::ceil(off.worst)));
    state.SkipWithError(why.c_str());
    return;
  }
  state.SetItemsProcessed(state.iterations() * int64_t{block});
  state.counters["realtime"] = benchmark::Counter(double(state.iterations()) * block / 44100.0, benchmark::Counter::kIsRate);
  state.counters["worst_ms"] = worst;
  state.counters["budget_ms"] = block * 1000.0 / 44100.0;
  state.SetLabel(bench::ChainName(bits) + (channels == 1 ? " mono" : " stereo") + (inlineWorkers ? " inline" : " threaded"));
}

}  // namespace

BENCHMARK(ChainBench)
    ->ArgNames({"fx", "ch", "block", "inline"})
    ->ArgsProduct({{bench::kEcho, bench::kReverb, bench::kLevels, bench::kEcho | bench::kReverb | bench::kLevels,
                    bench::kChorus, bench::kFlange, bench::kEqualizer},
                   {1, 2},
                   {8192, 65536},
                   {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunCheckedBenchmarks(&argc, argv); }
