// The page's module under Node against the native command: every case of the
// table is run through both, and the bytes, the messages and the status must
// be the command's.
//
//   node web/tests/process_test.js PAGE_DIR NATIVE_VORNIK EXAMPLE_SPEECH
//
// PAGE_DIR holds the built page (vornik-process.js and the WebAssembly);
// NATIVE_VORNIK is the command built natively from the same sources.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const [pageDir, nativeArg, exampleSpeech] = process.argv.slice(2);
if (!pageDir || !nativeArg || !exampleSpeech) {
  console.error("usage: process_test.js PAGE_DIR NATIVE_VORNIK EXAMPLE_SPEECH");
  process.exit(2);
}
const vornik = require(path.resolve(pageDir, "vornik-process.js"));
const native = path.resolve(nativeArg);

// The native command in a folder of its own, on a source of the same name,
// its destination NAME-vornik.wav as the module names it.
function runNative(bytes, name, distort, click) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vornik-web-"));
  try {
    fs.writeFileSync(path.join(dir, name), bytes);
    const destination = vornik.resultName(name);
    const run = spawnSync("timeout", ["-k", "5", "60", native, name, destination, "400", "14",
      String(distort), String(click)], { cwd: dir, encoding: "buffer" });
    assert.notEqual(run.status, 124, "the native command did not finish within 60 s");
    const written = path.join(dir, destination);
    return {
      bytes: fs.existsSync(written) ? fs.readFileSync(written) : null,
      messages: run.stderr.toString("utf8").split("\n").filter((l) => l !== "")
        .map((l) => l.replace(/^vornik: /, "")),
      status: run.status,
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A fixed pseudo-random sequence, so every run has the same sources.
function noise(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296 - 0.5;
  };
}

// Something like a voice: a few harmonics of a gliding pitch, a little
// noise, a pause of digital silence in the middle; -1..1.
function voiceLike(frames, rate, channel) {
  const next = noise(frames * 7 + channel + 1);
  const out = new Float64Array(frames);
  let phase = 0;
  for (let i = 0; i < frames; i++) {
    const pitch = 110 + 40 * Math.sin(i / rate * 3) + channel * 13;
    phase += 2 * Math.PI * pitch / rate;
    const silent = i > frames * 0.45 && i < frames * 0.55;
    out[i] = silent ? 0 : 0.5 * Math.sin(phase) + 0.2 * Math.sin(3 * phase) + 0.1 * next();
  }
  return out;
}

function rawSource(length) {
  const samples = voiceLike(length, 8000, 0);
  return Buffer.from(Int8Array.from(samples, (s) => Math.round(s * 120)).buffer);
}

// A WAV of `encoding` ("pcm" or "float"), `bits` per sample, `channels`.
function wavSource({ encoding, bits, channels, rate, frames }) {
  const bytesPer = bits / 8;
  const data = Buffer.alloc(frames * channels * bytesPer);
  const signal = Array.from({ length: channels }, (_, c) => voiceLike(frames, rate, c));
  let at = 0;
  for (let i = 0; i < frames; i++) {
    for (let c = 0; c < channels; c++) {
      const s = signal[c][i];
      if (encoding === "float" && bits === 32) data.writeFloatLE(s, at);
      else if (encoding === "float") data.writeDoubleLE(s, at);
      else if (bits === 8) data.writeUInt8(Math.round(s * 127) + 128, at);
      else data.writeIntLE(Math.round(s * (2 ** (bits - 1) - 1)), at, bytesPer);
      at += bytesPer;
    }
  }
  return wavFile(encoding === "float" ? 3 : 1, channels, rate, bits, data);
}

function wavFile(formatTag, channels, rate, bits, data) {
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write("WAVEfmt ", 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(formatTag, 20);
  header.writeUInt16LE(channels, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * channels * bits / 8, 28);
  header.writeUInt16LE(channels * bits / 8, 32);
  header.writeUInt16LE(bits, 34);
  header.write("data", 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

function fnv1a(bytes) {
  let hash = 0xcbf29ce484222325n;
  for (const b of bytes) hash = ((hash ^ BigInt(b)) * 0x100000001b3n) & 0xffffffffffffffffn;
  return hash;
}

const speech = fs.readFileSync(exampleSpeech);
const cases = [];
// Lengths about the block of 4096 samples, and a few blocks and a piece.
for (const length of [0, 1, 4095, 4096, 4097, 8191, 8192, 3 * 4096 + 1234]) {
  cases.push({ what: `raw, ${length} samples`, name: `voice-${length}.raw`, bytes: rawSource(length) });
}
// Every WAV encoding the command reads, mono and stereo, at several rates.
const rates = [8000, 11025, 22050, 44100, 48000, 16000];
[["pcm", 8], ["pcm", 16], ["pcm", 24], ["pcm", 32], ["float", 32], ["float", 64]]
  .forEach(([encoding, bits], i) => {
    for (const channels of [1, 2]) {
      const rate = rates[(i + channels) % rates.length];
      cases.push({
        what: `WAV ${encoding} ${bits}-bit, ${channels} channel(s), ${rate} samples/s`,
        name: `voice-${encoding}${bits}-${channels}.wav`,
        bytes: wavSource({ encoding, bits, channels, rate, frames: 6000 + 97 * i }),
      });
    }
  });
// A WAV source whose name does not say so, and one in capitals.
cases.push({ what: "WAV named .raw", name: "voice.raw",
  bytes: wavSource({ encoding: "pcm", bits: 16, channels: 1, rate: 22050, frames: 5000 }) });
cases.push({ what: "WAV named .WAV", name: "VOICE.WAV",
  bytes: wavSource({ encoding: "pcm", bits: 16, channels: 2, rate: 44100, frames: 5000 }) });
// A WAV whose sizes say "to the end", as one written to a pipe.
const toTheEnd = wavSource({ encoding: "pcm", bits: 16, channels: 1, rate: 16000, frames: 7000 });
toTheEnd.writeUInt32LE(0x7ffff000 + 36, 4);
toTheEnd.writeUInt32LE(0x7ffff000, 40);
cases.push({ what: "WAV whose header says \"to the end\"", name: "piped.wav", bytes: toTheEnd });
// The settings: distort 1, 9 and 32, click on and off, on raw and WAV sources.
for (const distort of [1, 9, 32]) {
  for (const click of [true, false]) {
    cases.push({ what: `example speech, distort ${distort}, click ${click}`, name: "speech.raw",
      bytes: speech, distort, click });
  }
}
cases.push({ what: "WAV, distort 32, click off", name: "voice.wav", distort: 32, click: false,
  bytes: wavSource({ encoding: "pcm", bits: 16, channels: 2, rate: 48000, frames: 9000 }) });
// Settings the command clamps or reads forgivingly, with its warnings.
for (const [distort, click] of [[40, true], [0, false], ["12abc", true], [9.5, 7], [-3, -1]]) {
  cases.push({ what: `clamped: distort ${distort}, click ${click}`, name: "speech.raw",
    bytes: speech, distort, click });
}

// Refusals: no result, the command's reason and status.
const aiff = Buffer.concat([Buffer.from("FORM\0\0\0\x20AIFFCOMM"), Buffer.alloc(40)]);
const flac = Buffer.concat([Buffer.from("fLaC\0\0\0\x22"), Buffer.alloc(60)]);
const alaw = wavFile(6, 1, 8000, 8, Buffer.alloc(800, 0xd5));
const cutShort = wavSource({ encoding: "pcm", bits: 16, channels: 1, rate: 8000, frames: 100 })
  .subarray(0, 30);
const refusals = [
  { what: "AIFF", name: "voice.aiff", bytes: aiff },
  { what: "FLAC", name: "voice.flac", bytes: flac },
  { what: "A-law WAV", name: "voice.wav", bytes: alaw },
  { what: "WAV header cut short", name: "voice.wav", bytes: cutShort },
  { what: "raw samples named .wav", name: "speech.wav", bytes: speech },
  // Names as the messages quote them: quotes, backslashes, controls, C1
  // controls and other scripts.
  { what: "AIFF with a quote and a backslash in its name", name: "say \"hi\" \\ now.aiff", bytes: aiff },
  { what: "AIFF with control characters in its name", name: "a\tb\x1b[31m\x7f.aiff", bytes: aiff },
  { what: "AIFF with a C1 control and other scripts in its name",
    name: "r\u0085\u00e9\u0436\u4e2d\u{1f916}.aiff", bytes: aiff },
];

function settingsOf(c) {
  const distort = c.distort === undefined ? 9 : c.distort;
  const click = c.click === undefined ? true : c.click;
  return { distort, click, nativeClick: click === true ? 1 : click === false ? 0 : click };
}

test("the module gives the native command's bytes, messages and status", async (t) => {
  for (const c of cases) {
    await t.test(c.what, async () => {
      const { distort, click, nativeClick } = settingsOf(c);
      const expected = runNative(c.bytes, c.name, distort, nativeClick);
      assert.equal(expected.status, 0, `the native command failed: ${expected.messages}`);
      const got = await vornik.process(c.bytes, { name: c.name, distort, click });
      assert.equal(got.status, expected.status);
      assert.deepEqual(got.messages, expected.messages);
      assert.ok(got.bytes, "no result");
      assert.equal(Buffer.compare(Buffer.from(got.bytes), expected.bytes), 0,
        `${got.bytes.length} bytes differ from the command's ${expected.bytes.length}`);
    });
  }
});

test("the example speech keeps its golden checksums", async () => {
  const golden = [[9, true, 0xd0b965b9ec022777n], [1, false, 0x86d82007e0f05e63n],
    [32, true, 0xbc88de80e4fcf352n]];
  for (const [distort, click, sum] of golden) {
    const got = await vornik.process(speech, { name: "speech.raw", distort, click });
    // The samples: after the 44-byte header, before the pad byte of an odd
    // count, and unsigned as a WAV's 8-bit samples are, so each is the raw
    // output's byte with its top bit flipped.
    const samples = got.bytes.subarray(44, 44 + speech.length + 3000).map((b) => b ^ 0x80);
    assert.equal(got.bytes.length, 44 + speech.length + 3000 + 1);
    assert.equal(fnv1a(samples), sum, `distort ${distort}, click ${click}`);
  }
});

test("refused sources give no result, the command's reason and status", async (t) => {
  for (const c of refusals) {
    await t.test(c.what, async () => {
      const expected = runNative(c.bytes, c.name, 9, 1);
      assert.equal(expected.bytes, null);
      const got = await vornik.process(c.bytes, { name: c.name });
      assert.equal(got.bytes, null);
      assert.equal(got.status, expected.status);
      assert.equal(got.status, 255);
      assert.notEqual(process.exitCode, 255, "the command's status became the host's exit code");
      assert.equal(got.messages.length, expected.messages.length);
      got.messages.forEach((message, i) => {
        const native = expected.messages[i];
        // The page names no shell command; where the command advises sox,
        // the module says what to convert to instead.
        const advice = native.indexOf("; convert it with sox first: ");
        if (advice < 0) {
          assert.equal(message, native);
        } else {
          assert.equal(message, native.slice(0, advice) + "; convert it to a 16-bit PCM WAV first");
        }
      });
      // The module's own refusal (a source too large) quotes the name as the
      // command does.
      const prefix = expected.messages[0].slice(0, expected.messages[0].indexOf("\": ") + 3);
      assert.ok(vornik.sizeRefusal(c.name, vornik.MAX_SOURCE_BYTES + 1).startsWith(prefix));
    });
  }
});

test("runs in one instance of the module share nothing", async () => {
  const first = { name: "speech.raw", distort: 9, click: true };
  const others = [{ name: "speech.raw", distort: 32, click: false },
    { name: "voice.wav", distort: 1, click: true }, { name: "voice.aiff" }];
  const wav = wavSource({ encoding: "pcm", bits: 24, channels: 2, rate: 44100, frames: 7000 });
  const sources = [speech, wav, aiff];
  const once = await vornik.process(speech, first);
  for (let i = 0; i < others.length; i++) await vornik.process(sources[i], others[i]);
  const again = await vornik.process(speech, first);
  assert.equal(Buffer.compare(Buffer.from(again.bytes), Buffer.from(once.bytes)), 0);
  assert.deepEqual(again.messages, once.messages);
  // Two at once, as a page that starts one while another is still running.
  const [a, b] = await Promise.all([vornik.process(speech, first), vornik.process(wav, others[1])]);
  assert.equal(Buffer.compare(Buffer.from(a.bytes), Buffer.from(once.bytes)), 0);
  assert.equal(Buffer.compare(Buffer.from(b.bytes), runNative(wav, "voice.wav", 1, 1).bytes), 0);
});

test("a source over the limit is refused before it is read, naming the limit", async () => {
  const tooLarge = new Uint8Array(vornik.MAX_SOURCE_BYTES + 1);
  const got = await vornik.process(tooLarge, { name: "long.raw" });
  assert.equal(got.bytes, null);
  assert.equal(got.status, 255);
  assert.deepEqual(got.messages, [`cannot read source "long.raw": it holds ${tooLarge.length} ` +
    "bytes, more than the 256 MiB (268435456 bytes) a source may have here"]);
});

test("progress rises to the whole source", async () => {
  const shares = [];
  const source = rawSource(20 * 4096 + 5);
  await vornik.process(source, { name: "long.raw", onProgress: (share) => shares.push(share) });
  assert.ok(shares.length >= 2, `only ${shares.length} progress reports`);
  for (let i = 1; i < shares.length; i++) assert.ok(shares[i] >= shares[i - 1]);
  assert.equal(shares[shares.length - 1], 1);
});

test("names: the result is NAME-vornik.wav, a path's last part counts", async () => {
  const table = [["voice.wav", "voice-vornik.wav"], ["speech.raw", "speech-vornik.wav"],
    ["take.2.wav", "take.2-vornik.wav"], ["noext", "noext-vornik.wav"],
    [".hidden", ".hidden-vornik.wav"], ["a/b/c.wav", "c-vornik.wav"], ["-", "source-vornik.wav"],
    ["dir/", "source-vornik.wav"], [undefined, "source-vornik.wav"]];
  for (const [name, expected] of table) assert.equal(vornik.resultName(name), expected, name);
  const got = await vornik.process(speech, { name: "samples/speech.raw" });
  assert.equal(got.status, 0);
});
