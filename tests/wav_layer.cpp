/*
 * Runs one WAV through the command's reader in this process and through sox in a shell; the first
 * path uses the shared engine and source_fd, so calls to it cannot overlap.
 */
#include "wav_layer.h"

#include <gtest/gtest.h>

#include "app/ends.h"
#include "app/run_engine.h"
#include "app/source.h"
#include "core/formats/source_format.h"
#include "core/io/sample_io.h"
#include "system/files.h"
#include "wav_files.h"

std::string layer_samples(const std::string& path) {
  Engine& engine = run_engine();
  engine.start_run(descriptor_ends());
  if (!take_arguments(path.c_str(), "unused.raw")) return "cannot name";
  if (!open_source(path.c_str())) return "refused";
  std::string out;
  std::uint8_t buf[4096];
  // A return of 0 ends the loop; a shorter read adds just its own bytes, not the whole buffer.
  while (const std::size_t got = engine.source.read_samples(buf, sizeof buf)) {
    out.append(reinterpret_cast<const char*>(buf), got);
  }
  close_descriptor(source_fd);
  // The system may hand the closed number out again, so it is not kept.
  source_fd = -1;
  return out;
}

std::string recipe_samples(const TempDir& dir, const std::string& name) {
  // -D turns off dither, whose random noise would make the bytes differ from run to run.
  const Outcome o = run_shell("cd " + shell_word(dir.path()) + " && sox -D " + name +
                              " -t raw -e signed-integer -b 8 -c 1 recipe.raw");
  EXPECT_EQ(o.status, 0) << o.errors;
  return read_file(dir / "recipe.raw");
}

bool sox_wav(const TempDir& dir, const std::vector<std::int64_t>& values, int channels,
             const char* sox_encoding, int bits) {
  // Raw data has no header, so the options before in.s32 describe it and those after it shape
  // in.wav.
  write_file(dir / "in.s32", pcm_bytes(values, 32));
  const Outcome made = run_shell(
      "cd " + shell_word(dir.path()) + " && sox -D -t raw -r 11025 -e signed-integer -b 32 -c " +
      std::to_string(channels) + " in.s32 -e " + sox_encoding + " -b " + std::to_string(bits) +
      " in.wav");
  EXPECT_EQ(made.status, 0) << made.errors;
  return made.status == 0;
}
