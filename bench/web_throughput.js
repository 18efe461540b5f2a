// The page's module against the native command on ten seconds (or SECONDS)
// of CD audio (a 44.1 kHz stereo 16-bit WAV), in one run, so only the ratio
// means anything on a shared machine:
//
//   node bench/web_throughput.js PAGE_DIR NATIVE_VORNIK [RUNS [SECONDS]]
//   (e.g. build-web/page build/app/vornik, or build-scalar/app/vornik for the
//   same scalar code natively)
//
// The module's time is one process() call (a fresh instance each time, the
// compiled WebAssembly kept, as in the page's worker); the command's is the
// whole process, started and waited for. Both take the same WAV and write
// the same bytes; each figure is the median of RUNS (default 21), taken in
// turn, one of each.
"use strict";
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const [pageDir, nativeArg, runsArg, secondsArg] = process.argv.slice(2);
if (!pageDir || !nativeArg) {
  console.error("usage: web_throughput.js PAGE_DIR NATIVE_VORNIK [RUNS [SECONDS]]");
  process.exit(2);
}
const vornik = require(path.resolve(pageDir, "vornik-process.js"));
const native = path.resolve(nativeArg);
const runs = Number(runsArg || 21);
const seconds = Number(secondsArg || 10);

function cdAudio(seconds) {
  const rate = 44100;
  const frames = rate * seconds;
  const wav = Buffer.alloc(44 + frames * 4);
  wav.write("RIFF", 0);
  wav.writeUInt32LE(36 + frames * 4, 4);
  wav.write("WAVEfmt ", 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(2, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 4, 28);
  wav.writeUInt16LE(4, 32);
  wav.writeUInt16LE(16, 34);
  wav.write("data", 36);
  wav.writeUInt32LE(frames * 4, 40);
  let phase = 0;
  for (let i = 0; i < frames; i++) {
    phase += 2 * Math.PI * (120 + 50 * Math.sin(i / rate * 2)) / rate;
    const s = Math.round(9000 * Math.sin(phase) + 3000 * Math.sin(3 * phase));
    wav.writeInt16LE(s, 44 + 4 * i);
    wav.writeInt16LE(-s, 46 + 4 * i);
  }
  return wav;
}

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];
const ms = (start) => Number(process.hrtime.bigint() - start) / 1e6;

(async () => {
  const source = cdAudio(seconds);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vornik-bench-"));
  fs.writeFileSync(path.join(dir, "cd.wav"), source);
  let start = process.hrtime.bigint();
  const first = await vornik.process(source, { name: "cd.wav" });
  const firstCall = ms(start);
  const moduleTimes = [];
  const nativeTimes = [];
  for (let i = 0; i < runs; i++) {
    start = process.hrtime.bigint();
    await vornik.process(source, { name: "cd.wav" });
    moduleTimes.push(ms(start));
    start = process.hrtime.bigint();
    const run = spawnSync(native, ["cd.wav", "cd-vornik.wav", "400", "14", "9", "1"],
      { cwd: dir, timeout: 60000, killSignal: "SIGKILL" });
    nativeTimes.push(ms(start));
    if (run.status !== 0) throw new Error("the native command failed: " + run.stderr);
  }
  const same = Buffer.compare(Buffer.from(first.bytes),
    fs.readFileSync(path.join(dir, "cd-vornik.wav"))) === 0;
  fs.rmSync(dir, { recursive: true, force: true });
  const wasm = fs.statSync(path.join(pageDir, "vornik-command.wasm")).size;
  console.log(`source: ${seconds} s, 44.1 kHz stereo 16-bit WAV, ${source.length} bytes; same bytes: ${same}`);
  console.log(`module, first call (compiles the WebAssembly): ${firstCall.toFixed(1)} ms`);
  console.log(`module, median of ${runs}: ${median(moduleTimes).toFixed(2)} ms`);
  console.log(`native command (whole process), median of ${runs}: ` +
    `${median(nativeTimes).toFixed(2)} ms`);
  const ratios = moduleTimes.map((m, i) => m / nativeTimes[i]);
  console.log(`ratio module / native, median of the ${runs} pairs: ${median(ratios).toFixed(2)}`);
  console.log(`vornik-command.wasm: ${wasm} bytes`);
  if (!same) process.exitCode = 1;
})();
