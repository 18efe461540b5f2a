// Speed of the transform and of the block path on every path this processor
// runs, against FFTW (FFTW_MEASURE, the same size and direction) and KissFFT,
// and of an engine fed a long source in small pieces, against its block.
// Only ratios between benchmarks of one run mean anything: the program writes
// them to standard error at the end, from the medians when run with
// --benchmark_repetitions; standard output holds the library's own report.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kiss_fft.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/adder_bound.h"
#include "core/engine/engine.h"
#include "core/formats/wav_frames.h"
#include "core/shared/buffers.h"
#include "core/stages/bin_shift.h"
#include "core/stages/cpu_path.h"
#include "core/stages/framing.h"
#include "core/stages/level_and_fade.h"
#include "core/stages/transform.h"

namespace {

using Block = std::array<std::uint8_t, BLOCK_BYTES>;
using Values = std::array<float, WORK_LEN>;

std::vector<char> example_speech() {
  std::ifstream in(VORNIK_EXAMPLE, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() < 3 * BLOCK_BYTES) throw std::runtime_error("example speech too short");
  return bytes;
}

// The third block of the example speech: voiced, neither silent nor clipped.
Block speech_block() {
  const std::vector<char> bytes = example_speech();
  Block block{};
  std::memcpy(block.data(), bytes.data() + 2 * BLOCK_BYTES, BLOCK_BYTES);
  return block;
}

// A long source for the stream: STREAM_BLOCKS blocks of the example speech
// from its third block on, going round to its start when it ends.
constexpr std::size_t STREAM_BLOCKS = 64;

std::vector<std::uint8_t> speech_stream() {
  const std::vector<char> bytes = example_speech();
  std::vector<std::uint8_t> source(STREAM_BLOCKS * BLOCK_BYTES);
  for (std::size_t i = 0; i < source.size(); ++i) {
    source[i] = static_cast<std::uint8_t>(bytes[(2 * BLOCK_BYTES + i) % bytes.size()]);
  }
  return source;
}

// The block packed as the command packs it: first half real, second imaginary.
Values packed(const Block& block) {
  Values v{};
  for (std::size_t k = 0; k < POINTS; ++k) {
    v[2 * k] = static_cast<float>(static_cast<std::int8_t>(block[k]));
    v[2 * k + 1] = static_cast<float>(static_cast<std::int8_t>(block[POINTS + k]));
  }
  return v;
}

const Block input_block = speech_block();
const Values input_values = packed(input_block);

// An engine on `path` with the settings every front end starts from
// (distort 9, the gate off). Made on the heap: it holds its I/O buffers.
std::unique_ptr<Engine> engine_on(CpuPath path) {
  auto engine = std::make_unique<Engine>(path);
  engine->use_settings(Settings{});
  return engine;
}

void transform_on_path(benchmark::State& state, CpuPath path) {
  const auto engine = engine_on(path);
  WorkBuf& work_buf = engine->work_buf;
  for (auto _ : state) {
    std::memcpy(work_buf.data(), input_values.data(), sizeof input_values);
    transform(engine->stages(), work_buf, 1);
    benchmark::ClobberMemory();
  }
}

void transform_kissfft(benchmark::State& state) {
  const kiss_fft_cfg cfg = kiss_fft_alloc(POINTS, 1, nullptr, nullptr);
  std::vector<kiss_fft_cpx> in(POINTS);
  std::vector<kiss_fft_cpx> out(POINTS);
  for (auto _ : state) {
    std::memcpy(in.data(), input_values.data(), sizeof input_values);
    kiss_fft(cfg, in.data(), out.data());
    benchmark::ClobberMemory();
  }
  kiss_fft_free(cfg);
}

void block_on_path(benchmark::State& state, CpuPath path) {
  const auto engine = engine_on(path);
  XferBuf& xfer_buf = engine->xfer_buf;
  for (auto _ : state) {
    xfer_buf = input_block;
    engine->process_block(xfer_buf.data(), xfer_buf.data());
    benchmark::ClobberMemory();
  }
}

// An engine on the best path fed STREAM_BLOCKS blocks of speech in pieces
// of STREAM_PIECE samples, with room for as many samples of output a call
// (called again for the rest of a piece while a block's output is given),
// then ended: no more input until no more output comes. Each iteration is
// one block of the source; every STREAM_BLOCKS-th also ends the stream and
// starts the next, so the opening and closing segments are timed with the
// blocks they frame. Per block, like the block rows.
constexpr std::size_t STREAM_PIECE = 256;

void stream_in_pieces(benchmark::State& state) {
  const auto engine = engine_on(best_cpu_path());
  const std::vector<std::uint8_t> source = speech_stream();
  std::array<std::uint8_t, STREAM_PIECE> out{};
  const std::uint64_t whole_output = source.size() + 2 * BURST_BYTES;
  std::uint64_t given = 0;
  std::size_t block = 0;
  engine->start_stream();
  for (auto _ : state) {
    const std::uint8_t* from = source.data() + block * BLOCK_BYTES;
    for (std::size_t piece = 0; piece < BLOCK_BYTES; piece += STREAM_PIECE) {
      for (std::size_t taken = 0; taken < STREAM_PIECE;) {
        const StreamStep step = engine->stream(from + piece + taken, STREAM_PIECE - taken,
                                               out.data(), out.size());
        taken += step.in_used;
        given += step.out_done;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
      }
    }
    if (++block < STREAM_BLOCKS) continue;
    for (;;) {
      const StreamStep step = engine->stream(nullptr, 0, out.data(), out.size());
      if (step.out_done == 0) break;
      given += step.out_done;
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
    if (given != whole_output) {
      state.SkipWithError("the stream gave the wrong number of samples");
      break;
    }
    given = 0;
    block = 0;
    engine->start_stream();
  }
}

// An FFTW to compare with: Debian's, which the benchmark links, or one built
// with its AVX2 (and AVX-512) codelets by bench/build-tuned-fftw.sh, loaded
// from the build folder when it is there. Bound to itself (RTLD_DEEPBIND),
// a loaded FFTW calls its own code, not the linked one's of the same names.
// Each has the command's loops of one path around its transforms.
struct Fftw {
  std::string name;
  CpuPath loops;
  fftwf_plan (*plan_dft_1d)(int, fftwf_complex*, fftwf_complex*, int, unsigned);
  void (*execute)(const fftwf_plan);
  void (*destroy_plan)(fftwf_plan);
  fftwf_complex* (*alloc_complex)(std::size_t);
  void (*free)(void*);
};

Fftw linked_fftw(CpuPath loops) {
  return {"fftw", loops, fftwf_plan_dft_1d, fftwf_execute, fftwf_destroy_plan,
          fftwf_alloc_complex, fftwf_free};
}

// The FFTW under `folder` (lib/libfftw3f.so), if it is there and whole.
std::optional<Fftw> loaded_fftw(const std::string& name, const std::string& folder,
                                CpuPath loops) {
  const std::string library = folder + "/lib/libfftw3f.so";
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
  if (handle == nullptr) return std::nullopt;
  Fftw f{name, loops, nullptr, nullptr, nullptr, nullptr, nullptr};
  const auto bind = [&](auto& to, const char* symbol) {
    to = reinterpret_cast<std::remove_reference_t<decltype(to)>>(dlsym(handle, symbol));
    return to != nullptr;
  };
  if (!bind(f.plan_dft_1d, "fftwf_plan_dft_1d") || !bind(f.execute, "fftwf_execute") ||
      !bind(f.destroy_plan, "fftwf_destroy_plan") ||
      !bind(f.alloc_complex, "fftwf_alloc_complex") || !bind(f.free, "fftwf_free")) {
    std::fprintf(stderr, "%s lacks FFTW's functions; not compared\n", library.c_str());
    return std::nullopt;
  }
  return f;
}

void transform_fftw(benchmark::State& state, const Fftw& fftw) {
  fftwf_complex* buf = fftw.alloc_complex(POINTS);
  // FFTW_BACKWARD is the e^(+i...) kernel that transform(+1) computes.
  const fftwf_plan plan = fftw.plan_dft_1d(POINTS, buf, buf, FFTW_BACKWARD, FFTW_MEASURE);
  for (auto _ : state) {
    std::memcpy(buf, input_values.data(), sizeof input_values);
    fftw.execute(plan);
    benchmark::ClobberMemory();
  }
  fftw.destroy_plan(plan);
  fftw.free(buf);
}

// The command's block with FFTW's transforms in place of its own and the
// command's own loops of the peer's path for every other stage: packing,
// the shift, the levelling and unpacking.
void block_fftw(benchmark::State& state, const Fftw& fftw) {
  const auto engine = engine_on(fftw.loops);
  WorkBuf& work_buf = engine->work_buf;
  XferBuf& xfer_buf = engine->xfer_buf;
  const PathStages& stages = engine->stages();
  const std::int16_t distort = engine->settings.distort;
  auto* buf = reinterpret_cast<fftwf_complex*>(work_buf.data());
  // FFTW_BACKWARD is the e^(+i...) kernel of transform(+1); neither scales.
  const fftwf_plan forward = fftw.plan_dft_1d(POINTS, buf, buf, FFTW_BACKWARD, FFTW_MEASURE);
  const fftwf_plan inverse = fftw.plan_dft_1d(POINTS, buf, buf, FFTW_FORWARD, FFTW_MEASURE);
  for (auto _ : state) {
    xfer_buf = input_block;
    stages.pack_block(xfer_buf.data(), work_buf);
    fftw.execute(forward);
    shift_spectrum(work_buf);
    fftw.execute(inverse);
    level_and_fade(stages, work_buf, distort);
    stages.unpack_block(work_buf, xfer_buf.data());
    benchmark::ClobberMemory();
  }
  fftw.destroy_plan(forward);
  fftw.destroy_plan(inverse);
}

// A WAV's frames into samples, for each layout a WAV commonly has and two
// that take the general loop: FRAMES frames a call, made from the example
// speech (each 8-bit sample as the top byte, noise below it, the channels a
// few samples apart), so that every loop sees speech-like values.
constexpr std::size_t FRAMES = 16 * 4096;

struct WavBench {
  const char* name;
  WavEncoding encoding;
  std::uint16_t bits;
  std::uint16_t channels;
};

constexpr WavBench WAV_BENCHES[] = {
    {"wav/pcm8_stereo", WavEncoding::pcm, 8, 2},
    {"wav/pcm16_mono", WavEncoding::pcm, 16, 1},
    {"wav/pcm16_stereo", WavEncoding::pcm, 16, 2},
    {"wav/pcm24_mono", WavEncoding::pcm, 24, 1},
    {"wav/pcm24_stereo", WavEncoding::pcm, 24, 2},
    {"wav/pcm32_stereo", WavEncoding::pcm, 32, 2},
    {"wav/float32_mono", WavEncoding::ieee_float, 32, 1},
    {"wav/float32_stereo", WavEncoding::ieee_float, 32, 2},
    {"wav/pcm16_3ch_general", WavEncoding::pcm, 16, 3},
    {"wav/float64_stereo_general", WavEncoding::ieee_float, 64, 2},
};

std::vector<std::uint8_t> wav_frames_of(const WavBench& b) {
  std::ifstream in(VORNIK_EXAMPLE, std::ios::binary);
  const std::vector<char> speech{std::istreambuf_iterator<char>(in), {}};
  const std::size_t width = b.bits / 8u;
  std::vector<std::uint8_t> bytes;
  std::uint32_t noise = 1;
  for (std::size_t i = 0; i < FRAMES; ++i) {
    for (std::size_t c = 0; c < b.channels; ++c) {
      const auto top = static_cast<std::int8_t>(speech[(i + 3 * c) % speech.size()]);
      noise = noise * 1664525u + 1013904223u;
      if (b.encoding == WavEncoding::ieee_float) {
        const double value = (top + static_cast<double>(noise >> 8) / 16777216.0) / 128.0;
        std::uint64_t bits = 0;
        if (width == 4) {
          const auto narrow = static_cast<float>(value);
          std::uint32_t bits32;
          std::memcpy(&bits32, &narrow, sizeof bits32);
          bits = bits32;
        } else {
          std::memcpy(&bits, &value, sizeof bits);
        }
        for (std::size_t k = 0; k < width; ++k) {
          bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
        }
      } else {
        for (std::size_t k = 0; k + 1 < width; ++k) {
          bytes.push_back(static_cast<std::uint8_t>(noise >> (8 * k)));
        }
        bytes.push_back(static_cast<std::uint8_t>(width == 1 ? top ^ 0x80 : top));
      }
    }
  }
  return bytes;
}

void wav_conversion(benchmark::State& state, const WavBench& b) {
  WavLayout layout;
  layout.encoding = b.encoding;
  layout.bits = b.bits;
  layout.channels = b.channels;
  layout.block_align = static_cast<std::uint16_t>(b.channels * b.bits / 8);
  const std::vector<std::uint8_t> frames = wav_frames_of(b);
  std::vector<std::uint8_t> samples(FRAMES);
  FrameState frame_state;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        convert_frames(layout, frame_state, frames.data(), frames.size(), samples.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * FRAMES));
}

// The format Google Benchmark's own flag asks for, read before the library
// takes its flags out of argv: BENCHMARK_FORMAT from the environment, then
// the last --benchmark_format= argument. The library checks the value.
std::string requested_format(int argc, char** argv) {
  const char* from_env = std::getenv("BENCHMARK_FORMAT");
  std::string format = from_env != nullptr ? from_env : "console";
  const std::string flag = "--benchmark_format=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(flag, 0) == 0) format = arg.substr(flag.size());
  }
  return format;
}

// The reporter of the console table or of JSON; none for the library's
// deprecated CSV, which it then writes itself, without the ratios.
std::unique_ptr<benchmark::BenchmarkReporter> reporter_for(const std::string& format) {
  if (format == "json") return std::make_unique<benchmark::JSONReporter>();
  if (format != "console") return nullptr;
  // Colours only on a terminal, so scripts can read the table.
  return std::make_unique<benchmark::ConsoleReporter>(
      isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                            : benchmark::ConsoleReporter::OO_Tabular);
}

// Hands every report to the reporter of the requested format, so standard
// output holds exactly that format, and keeps the real times; at the end it
// writes the ratios of the medians (or of the single runs, without
// repetitions) to standard error.
class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  explicit RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown)
      : shown_(std::move(shown)) {}

  bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override {
    shown_->ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        median_[name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration) {
        single_[name] = run.GetAdjustedRealTime();
      }
    }
  }

  void Finalize() override {
    shown_->Finalize();
    shown_->GetOutputStream().flush();
    const bool medians = !median_.empty();
    std::fprintf(stderr, "\nratios of %s real times:\n", medians ? "median" : "single");
    ratio("transform/vornik", "transform/fftw");
    ratio("transform/vornik", "transform/kissfft");
    for (const CpuPath path : ALL_CPU_PATHS) {
      ratio(std::string("transform/vornik_") + cpu_path_name(path), "transform/fftw");
    }
    ratio("transform/vornik", "transform/fftw_tuned_avx512");
    ratio("transform/vornik_avx2", "transform/fftw_tuned_avx2");
    for (const CpuPath path : {CpuPath::avx512, CpuPath::avx2}) bound(path);
    ratio("block/vornik", "block/fftw");
    for (const CpuPath path : ALL_CPU_PATHS) {
      const std::string name = cpu_path_name(path);
      ratio("block/vornik_" + name, "block/fftw_" + name);
    }
    ratio("block/vornik", "block/fftw_tuned_avx512");
    ratio("block/vornik_avx2", "block/fftw_tuned_avx2");
    ratio("block/vornik_scalar", "block/vornik");
    ratio("engine/stream_256", "block/vornik");
    bool any_wav = false;
    for (const WavBench& b : WAV_BENCHES) {
      if (time(b.name) <= 0.0) continue;
      if (!any_wav) std::fprintf(stderr, "WAV frames into samples, ns per frame:\n");
      any_wav = true;
      std::fprintf(stderr, "  %-24s   %.3f\n", b.name, time(b.name) / FRAMES);
    }
  }

 private:
  double time(const std::string& name) const {
    const auto& times = median_.empty() ? single_ : median_;
    const auto it = times.find(name);
    return it == times.end() ? 0.0 : it->second;
  }

  // How near a path's transform comes to the bound its additions set, and
  // how that bound compares with the tuned FFTW of its width.
  void bound(CpuPath path) const {
    const std::string name = cpu_path_name(path);
    const double adds = time(adder_benchmark_name(path));
    const double ours = time("transform/vornik_" + name);
    if (adds <= 0.0 || ours <= 0.0) return;
    const std::size_t count = transform_additions(path);
    const double least = adds * static_cast<double>(count) / ADDS_PER_ITERATION;
    std::fprintf(stderr,
                 "  transform/vornik_%s runs at %.0f%% of the bound its %zu vector additions"
                 " set (%.0f ns)\n",
                 name.c_str(), 100.0 * least / ours, count, least);
    const double peer = time("transform/fftw_tuned_" + name);
    if (peer > 0.0) {
      std::fprintf(stderr, "    that bound / transform/fftw_tuned_%s = %.3f\n", name.c_str(),
                   least / peer);
    }
  }

  void ratio(const std::string& a, const std::string& b) const {
    if (time(a) > 0.0 && time(b) > 0.0) {
      std::fprintf(stderr, "  %-24s / %-24s = %.3f\n", a.c_str(), b.c_str(), time(a) / time(b));
    }
  }

  std::unique_ptr<benchmark::BenchmarkReporter> shown_;
  std::map<std::string, double> median_;
  std::map<std::string, double> single_;
};

// Every path must give the scalar path's bytes, or its speed means nothing.
bool paths_agree() {
  const auto engine = engine_on(CpuPath::scalar);
  XferBuf& xfer_buf = engine->xfer_buf;
  xfer_buf = input_block;
  engine->process_block(xfer_buf.data(), xfer_buf.data());
  const Block scalar = xfer_buf;
  bool agree = true;
  for (const CpuPath path : ALL_CPU_PATHS) {
    if (!cpu_can_run(path)) continue;
    engine->use_cpu_path(path);
    xfer_buf = input_block;
    engine->process_block(xfer_buf.data(), xfer_buf.data());
    if (xfer_buf != scalar) {
      std::fprintf(stderr, "the %s block path differs from the scalar one\n", cpu_path_name(path));
      agree = false;
    }
  }
  return agree;
}

// The stream must give the block path's bytes for every block, after the
// opening segment and with room for the closing one, or its speed means
// nothing either.
bool stream_agrees() {
  const auto streamed = engine_on(best_cpu_path());
  const auto blocks = engine_on(best_cpu_path());
  const std::vector<std::uint8_t> source = speech_stream();
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, STREAM_PIECE> room{};
  streamed->start_stream();
  for (std::size_t at = 0;;) {
    const bool ending = at == source.size();
    const std::size_t piece = std::min(STREAM_PIECE, source.size() - at);
    const StreamStep step =
        streamed->stream(ending ? nullptr : source.data() + at, piece, room.data(), room.size());
    at += step.in_used;
    out.insert(out.end(), room.begin(), room.begin() + static_cast<std::ptrdiff_t>(step.out_done));
    if (ending && step.out_done == 0) break;
  }
  bool agree = out.size() == source.size() + 2 * BURST_BYTES;
  for (std::size_t b = 0; agree && b < STREAM_BLOCKS; ++b) {
    Block expected{};
    blocks->process_block(source.data() + b * BLOCK_BYTES, expected.data());
    agree = std::memcmp(out.data() + BURST_BYTES + b * BLOCK_BYTES, expected.data(),
                        BLOCK_BYTES) == 0;
  }
  if (!agree) std::fprintf(stderr, "the stream's output differs from the block path's\n");
  return agree;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string format = requested_format(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!paths_agree() || !stream_agrees()) return 1;
  const CpuPath best = best_cpu_path();
  std::fprintf(stderr, "vornik runs the %s path here\n", cpu_path_name(best));
  benchmark::RegisterBenchmark("transform/vornik", transform_on_path, best);
  for (const CpuPath path : ALL_CPU_PATHS) {
    if (!cpu_can_run(path)) continue;
    const std::string name = std::string("transform/vornik_") + cpu_path_name(path);
    benchmark::RegisterBenchmark(name.c_str(), transform_on_path, path);
  }
  // The peers: Debian's FFTW with the loops of the command's own path, and
  // of each path; the tuned FFTWs where they are built, the AVX2 one with
  // the AVX2 loops.
  std::vector<Fftw> peers{linked_fftw(best)};
  for (const CpuPath path : ALL_CPU_PATHS) {
    if (!cpu_can_run(path)) continue;
    peers.push_back(linked_fftw(path));
    peers.back().name += std::string("_") + cpu_path_name(path);
  }
  bool tuned = false;
  for (const CpuPath codelets : {CpuPath::avx2, CpuPath::avx512}) {
    if (!cpu_can_run(codelets)) continue;
    const std::string width = cpu_path_name(codelets);
    const CpuPath loops = codelets == CpuPath::avx2 ? CpuPath::avx2 : best;
    if (auto f = loaded_fftw("fftw_tuned_" + width, std::string(VORNIK_TUNED_FFTW) + "/" + width,
                             loops)) {
      peers.push_back(*f);
      tuned = true;
    }
  }
  if (!tuned) {
    std::fprintf(stderr, "no tuned FFTW in %s: bench/build-tuned-fftw.sh builds one\n",
                 VORNIK_TUNED_FFTW);
  }
  benchmark::RegisterBenchmark("transform/fftw", transform_fftw, peers.front());
  for (const Fftw& f : peers) {
    if (f.name.rfind("fftw_tuned", 0) == 0) {
      benchmark::RegisterBenchmark(("transform/" + f.name).c_str(), transform_fftw, f);
    }
  }
  benchmark::RegisterBenchmark("transform/kissfft", transform_kissfft);
  register_adder_bounds();
  benchmark::RegisterBenchmark("block/vornik", block_on_path, best);
  for (const CpuPath path : ALL_CPU_PATHS) {
    if (!cpu_can_run(path)) continue;
    const std::string name = std::string("block/vornik_") + cpu_path_name(path);
    benchmark::RegisterBenchmark(name.c_str(), block_on_path, path);
  }
  for (const Fftw& f : peers) {
    benchmark::RegisterBenchmark(("block/" + f.name).c_str(), block_fftw, f);
  }
  benchmark::RegisterBenchmark("engine/stream_256", stream_in_pieces);
  for (const WavBench& b : WAV_BENCHES) benchmark::RegisterBenchmark(b.name, wav_conversion, b);
  if (auto shown = reporter_for(format)) {
    RatioReporter reporter(std::move(shown));
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
