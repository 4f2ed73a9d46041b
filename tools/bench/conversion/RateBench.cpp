// The conversion that lowers a rate (exports below 44100 Hz, imports above it)
// beside sox's rate effect (its default quality), on the same stereo audio:
// the left channel holds a tone above the new rate's half, the right one a
// 1 kHz tone that must pass. Per case, in turns, the median of the runs:
//
//   ours   the conversion alone, in memory, in the blocks an export hands it;
//   sox    the whole `sox in.wav out.wav rate R` process, and the same less a
//          plain `sox in.wav copy.wav` (sox's reading and writing).
//
// Both outputs are checked: the length the rate gives, the level left where the
// high tone would fold to (rate - tone), and the 1 kHz tone's level.
//
//   rate_bench [--seconds S] [--runs N]     (defaults 600 s, 5 runs)
//
// Files go to $TESSIRO_BENCH_FOLDER, else the temporary folder.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Generic.h"
#include "RateConverter.h"
#include "../ToneLevel.h"

namespace {

constexpr uint32_t kFrom = 44100;
constexpr double kAmplitude = 16000;
constexpr uint32_t kBlockBytes = 32768;

struct Case {
  uint32_t to;
  double toneHz;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool WriteWave(const std::string& path, uint32_t rate, const std::vector<int16_t>& stereo) {
  std::vector<uint8_t> header = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                 1,   0,   2,   0,   0, 0, 0, 0, 0,   0,   0,   0,   4,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
  const auto bytes = static_cast<uint32_t>(stereo.size() * 2);
  PutU32(header, 4, 36 + bytes);
  PutU32(header, 24, rate);
  PutU32(header, 28, rate * 4);
  PutU32(header, 40, bytes);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
                  std::fwrite(stereo.data(), 2, stereo.size(), f) == stereo.size();
  return std::fclose(f) == 0 && ok;
}

// The 16-bit stereo samples of a PCM WAV file, found by its chunks.
std::vector<int16_t> ReadWave(const std::string& path) {
  std::vector<uint8_t> b;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t chunk[1 << 16];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + n);
    std::fclose(f);
  }
  auto u32 = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24; };
  for (size_t at = 12; at + 8 <= b.size(); at += 8 + u32(at + 4) + (u32(at + 4) & 1)) {
    if (std::memcmp(&b[at], "data", 4) == 0) {
      std::vector<int16_t> samples(std::min<size_t>(u32(at + 4), b.size() - at - 8) / 2);
      std::memcpy(samples.data(), &b[at + 8], samples.size() * 2);
      return samples;
    }
  }
  return {};
}

// The level in dB (of kAmplitude) of the sine at hz in one channel, over two
// seconds from the middle: a Hann-windowed DFT at that one frequency.
double LevelDb(const std::vector<int16_t>& stereo, int channel, double hz, uint32_t rate) {
  const size_t frames = stereo.size() / 2, count = std::min<size_t>(frames / 2, 2 * rate);
  const bench::CToneWindow window(stereo.data(), 2, channel, frames / 4, count, rate);
  // -140 dB: nothing at all (below a 16-bit step everywhere).
  return 20 * std::log10(std::max(window.Amplitude(hz), kAmplitude * 1e-7) / kAmplitude);
}

// Ours as an export runs it: blocks of 16-bit stereo in, the converter drained at the end.
std::vector<int16_t> Convert(const std::vector<int16_t>& in, uint32_t to, double* seconds) {
  const AudioQuality from{kFrom, 2, 16}, target{to, 2, 16};
  CRateConverter converter;
  std::vector<int16_t> out(in.size() * to / kFrom + 4096);
  const auto start = std::chrono::steady_clock::now();
  SetupRateConversion(&converter, &from, &target, kBlockBytes);
  size_t made = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(in.data());
  const size_t total = in.size() * 2;
  for (size_t at = 0; at < total; at += kBlockBytes) {
    uint32_t frames = 0;
    const auto n = static_cast<uint32_t>(std::min<size_t>(kBlockBytes, total - at));
    ConvertAudioFormat(&from, &target, bytes + at, out.data() + made * 2, n,
                       static_cast<uint32_t>((out.size() / 2 - made) * 4), &converter, &frames);
    made += frames;
  }
  for (uint32_t frames = 1; frames > 0; made += frames) {
    converter.Flush(out.data() + made * 2, static_cast<uint32_t>(std::min<size_t>(out.size() / 2 - made, 8192)), &frames);
  }
  *seconds = Seconds(start);
  out.resize(made * 2);
  return out;
}

double RunSox(const std::string& args) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(("sox " + args + " 2>/dev/null").c_str()) != 0) return -1;
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t seconds = 600;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = static_cast<uint32_t>(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  const char* chosen = std::getenv("TESSIRO_BENCH_FOLDER");
  const std::string folder = std::string(chosen && *chosen ? chosen : "/tmp") + "/rate-bench-" + std::to_string(getpid());
  if (std::system(("mkdir -p " + folder).c_str()) != 0) return 1;
  const std::string input = folder + "/in.wav", copy = folder + "/copy.wav", theirs = folder + "/sox.wav";
  int failed = 0;
  for (const Case& c : {Case{8000, 6000}, Case{22050, 14000}}) {
    const size_t frames = static_cast<size_t>(kFrom) * seconds;
    std::vector<int16_t> in(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
      in[2 * f] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * c.toneHz * f / kFrom)));
      in[2 * f + 1] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * 1000.0 * f / kFrom)));
    }
    if (!WriteWave(input, kFrom, in)) return 1;
    std::vector<double> ours, sox, soxCopy;
    std::vector<int16_t> out;
    RunSox(input + " " + copy);  // warms the page cache
    for (int r = 0; r < runs; ++r) {
      double t = 0;
      out = Convert(in, c.to, &t);
      ours.push_back(t);
      sox.push_back(RunSox(input + " " + theirs + " rate " + std::to_string(c.to)));
      soxCopy.push_back(RunSox(input + " " + copy));
    }
    const std::vector<int16_t> reference = ReadWave(theirs);
    const double folded = c.to - c.toneHz;
    const size_t wanted = (frames * c.to + kFrom - 1) / kFrom;
    const double oursFold = LevelDb(out, 0, folded, c.to), soxFold = LevelDb(reference, 0, folded, c.to);
    const double oursPass = LevelDb(out, 1, 1000, c.to), soxPass = LevelDb(reference, 1, 1000, c.to);
    const double soxNet = Median(sox) - Median(soxCopy);
    std::printf(
        "44100->%u Hz, %u s stereo: ours %.3f s, sox %.3f s (rate alone %.3f s), ours/sox %.2f (rate alone %.2f); "
        "%.0f Hz folded to %.0f Hz: ours %.1f dB, sox %.1f dB; 1 kHz: ours %+.2f dB, sox %+.2f dB; "
        "frames ours %zu, sox %zu, wanted %zu\n",
        c.to, seconds, Median(ours), Median(sox), soxNet, Median(ours) / Median(sox), Median(ours) / soxNet,
        c.toneHz, folded, oursFold, soxFold, oursPass, soxPass, out.size() / 2, reference.size() / 2, wanted);
    if (out.size() / 2 != wanted || oursFold > -40 || std::abs(oursPass) > 1) {
      std::printf("  FAILED: ours must give the length the rate says, fold nothing above -40 dB and keep 1 kHz within 1 dB\n");
      failed = 1;
    }
  }
  std::system(("rm -rf " + folder).c_str());
  return failed;
}
