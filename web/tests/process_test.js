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
// its destination NAME-vornik.wav as the module names it, with the options
// that the settings are.
function runNative(bytes, name, settings = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vornik-web-"));
  try {
    fs.writeFileSync(path.join(dir, name), bytes);
    const destination = vornik.resultName(name);
    const run = spawnSync("timeout", ["-k", "5", "60", native, ...nativeOptions(settings), "--",
      name, destination], { cwd: dir, encoding: "buffer" });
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

// The command's options for a case's settings, written out here rather than
// taken from the module, so that a wrong option there shows.
function nativeOptions({ distort, click, gate, bits }) {
  const words = [];
  if (distort !== undefined) words.push(`--distort=${distort}`);
  if (click !== undefined) words.push(`--click=${click === true ? "on" : click === false ? "off" : click}`);
  if (gate !== undefined && gate !== null && gate !== false) words.push(`--gate=${gate}`);
  if (bits !== undefined) words.push(`--bits=${bits}`);
  return words;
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
// The settings: distort 1, 9 and 32, click on and off, the gate and 16 bits,
// on raw and WAV sources; a setting left out is the command's default.
for (const distort of [1, 9, 32]) {
  for (const click of [true, false]) {
    cases.push({ what: `example speech, distort ${distort}, click ${click}`, name: "speech.raw",
      bytes: speech, settings: { distort, click } });
  }
}
cases.push({ what: "WAV, distort 32, click off", name: "voice.wav",
  bytes: wavSource({ encoding: "pcm", bits: 16, channels: 2, rate: 48000, frames: 9000 }),
  settings: { distort: 32, click: false } });
for (const gate of [-120, -40, -6, 0]) {
  for (const bits of [8, 16]) {
    cases.push({ what: `example speech, gate ${gate}, ${bits} bits`, name: "speech.raw",
      bytes: speech, settings: { gate, bits } });
  }
}
cases.push({ what: "WAV, gate -30, 16 bits, distort 4, click off", name: "voice.wav",
  bytes: wavSource({ encoding: "pcm", bits: 24, channels: 2, rate: 44100, frames: 30000 }),
  settings: { gate: -30, bits: 16, distort: 4, click: false } });
cases.push({ what: "the gate off and 8 bits said outright", name: "speech.raw", bytes: speech,
  settings: { gate: null, bits: 8 }, same: { bits: undefined } });
cases.push({ what: "the gate off as false", name: "speech.raw", bytes: speech,
  settings: { gate: false }, same: {} });
cases.push({ what: "no settings at all", name: "speech.raw", bytes: speech, settings: undefined,
  same: {} });
// Names the command would take for options, or that hold no valid UTF-16,
// are names as any other.
for (const name of ["-take1.raw", "--take1.raw", "--help", "--", "-d4", "--bits=16.raw"]) {
  cases.push({ what: `the name ${name}`, name, bytes: speech });
}
cases.push({ what: "a name with a lone surrogate", name: "take\uD800.raw", nativeName: "take\uFFFD.raw",
  bytes: speech });
cases.push({ what: "a name with a lone low surrogate", name: "\uDC00take.wav",
  nativeName: "\uFFFDtake.wav", bytes: wavSource({ encoding: "pcm", bits: 16, channels: 1,
    rate: 8000, frames: 5000 }) });
cases.push({ what: "name: null", name: null, nativeName: "source", bytes: speech });

// Refusals of the source: no result, the command's reason and status.
const aiff = Buffer.concat([Buffer.from("FORM\0\0\0\x20AIFFCOMM"), Buffer.alloc(40)]);
const flac = Buffer.concat([Buffer.from("fLaC\0\0\0\x22"), Buffer.alloc(60)]);
const mp3 = Buffer.concat([Buffer.from("ID3\x03\0\0\0\0\0\0"), Buffer.alloc(60)]);
const alaw = wavFile(6, 1, 8000, 8, Buffer.alloc(800, 0xd5));
const cutShort = wavSource({ encoding: "pcm", bits: 16, channels: 1, rate: 8000, frames: 100 })
  .subarray(0, 30);
const refusals = [
  { what: "AIFF", name: "voice.aiff", bytes: aiff },
  { what: "FLAC", name: "voice.flac", bytes: flac },
  { what: "MP3", name: "voice.mp3", bytes: mp3 },
  { what: "A-law WAV", name: "voice.wav", bytes: alaw },
  { what: "WAV header cut short", name: "voice.wav", bytes: cutShort },
  { what: "raw samples named .wav", name: "speech.wav", bytes: speech },
  { what: "raw samples named .mp3", name: "speech.mp3", bytes: speech },
  // Names as the messages quote them: quotes, backslashes, controls, C1
  // controls, invisible characters and other scripts, each as the command
  // quotes it (UTF-8 of two, three and four bytes, U+0800..U+0FFF and the
  // last C1 control among them).
  { what: "AIFF with a quote and a backslash in its name", name: "say \"hi\" \\ now.aiff", bytes: aiff },
  { what: "AIFF with control characters in its name", name: "a\tb\x1b[31m\x7f.aiff", bytes: aiff },
  { what: "AIFF with a C1 control and other scripts in its name",
    name: "r\u0085\u00e9\u0436\u4e2d\u{1f916}.aiff", bytes: aiff },
  { what: "AIFF named in Thai", name: "\u0e40\u0e2a\u0e35\u0e22\u0e07.aiff", bytes: aiff },
  { what: "AIFF named with U+0800, U+0FFF and U+1000", name: "\u0800\u0fff\u1000.aiff", bytes: aiff },
  { what: "AIFF named with U+009F and U+00A0", name: "a\u009f\u00a0b.aiff", bytes: aiff },
  { what: "AIFF named with invisible characters",
    name: "a\u00ad\u200b\u200f\u202e\u2064\u2066\ufeff.aiff", bytes: aiff },
  { what: "AIFF named like an option", name: "--help.aiff", bytes: aiff },
];

// Settings the command does not take: status 1, nothing written, the
// command's reason named as the call names the setting.
const badSettings = [{ distort: 40 }, { distort: 0 }, { distort: "12abc" }, { distort: 9.5 },
  { click: 7 }, { click: "maybe" }, { gate: 6 }, { gate: -121 }, { gate: "-30dB" }, { gate: true },
  { bits: 24 }, { bits: "16 " }];

async function bothWays(c, settings) {
  const asNative = c.nativeName === undefined ? c.name : c.nativeName;
  const expected = runNative(c.bytes, asNative, Object.assign({}, settings, c.same));
  const got = await vornik.process(c.bytes, settings === undefined ? undefined
    : Object.assign({ name: c.name }, settings));
  return { expected, got };
}

test("the module gives the native command's bytes, messages and status", async (t) => {
  for (const c of cases) {
    await t.test(c.what, async () => {
      const settings = c.settings === undefined && c.same === undefined ? {} : c.settings;
      const { expected, got } = await bothWays(c, settings);
      assert.equal(expected.status, 0, `the native command failed: ${expected.messages}`);
      assert.equal(got.status, expected.status, `the module says: ${got.messages}`);
      assert.deepEqual(got.messages, expected.messages);
      assert.ok(got.bytes, "no result");
      assertSameBytes(got.bytes, expected.bytes);
    });
  }
});

// Where two byte strings first differ, rather than both in full.
function assertSameBytes(got, expected) {
  const a = Buffer.from(got.buffer, got.byteOffset, got.length);
  if (Buffer.compare(a, expected) === 0) return;
  let at = 0;
  while (at < a.length && at < expected.length && a[at] === expected[at]) at += 1;
  assert.fail(`${a.length} bytes, the command's ${expected.length}: they first differ at byte ` +
    `${at} (${a[at]} where the command has ${expected[at]})`);
}

test("a source as an ArrayBuffer, or a view into a larger one, is the same source", async () => {
  const wav = wavSource({ encoding: "pcm", bits: 16, channels: 2, rate: 22050, frames: 8000 });
  for (const [source, name] of [[speech, "speech.raw"], [wav, "voice.wav"]]) {
    const expected = runNative(source, name, { gate: -40, bits: 16 }).bytes;
    const within = new Uint8Array(source.length + 100);
    within.set(source, 37);
    for (const bytes of [whole(source), within.subarray(37, 37 + source.length)]) {
      const got = await vornik.process(bytes, { name, gate: -40, bits: 16 });
      assert.equal(got.status, 0, String(got.messages));
      assertSameBytes(got.bytes, expected);
    }
  }
  await assert.rejects(vornik.process([1, 2, 3], {}), TypeError);
  await assert.rejects(vornik.process("speech", {}), TypeError);
});

function whole(buffer) {
  return buffer.buffer.slice(buffer.byteOffset, buffer.byteOffset + buffer.length);
}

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
      const expected = runNative(c.bytes, c.name);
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
      assert.ok(vornik.sizeRefusal(c.name, vornik.MAX_SOURCE_BYTES + 1).startsWith(prefix),
        `${vornik.sizeRefusal(c.name, vornik.MAX_SOURCE_BYTES + 1)} does not start ${prefix}`);
    });
  }
});

test("a setting the command does not take is its refusal, status 1, nothing written",
  async (t) => {
    for (const settings of badSettings) {
      await t.test(JSON.stringify(settings), async () => {
        const expected = runNative(speech, "speech.raw", settings);
        assert.equal(expected.status, 1);
        const got = await vornik.process(speech, Object.assign({ name: "speech.raw" }, settings));
        assert.equal(got.status, 1);
        assert.equal(got.bytes, null);
        // The command's line, naming the setting as the call does, without
        // the pointer to the command's help.
        const [reason, ...rest] = expected.messages;
        assert.deepEqual(rest, ["Try 'vornik --help'."]);
        assert.deepEqual(got.messages, [reason.replace(/^--/, "")]);
        assert.equal(got.messages[0].split(" ")[0], Object.keys(settings)[0]);
      });
    }
  });

test("an option the module does not know is refused, naming it", async () => {
  for (const settings of [{ gatee: -30 }, { distort: 4, Bits: 16 }, { cutoff: 400 },
    { name: "speech.raw", onprogress: () => {} }]) {
    const unknown = Object.keys(settings).find((key) => !["name", "distort"].includes(key));
    const got = await vornik.process(speech, settings);
    assert.deepEqual(got, { bytes: null, status: 1, messages: [`unknown option "${unknown}"; ` +
      "the options are name, distort, click, gate, bits and onProgress"] });
  }
});

test("runs in one instance of the module share nothing", async () => {
  const first = { name: "speech.raw", distort: 9, click: true };
  const others = [{ name: "speech.raw", distort: 32, click: false, gate: -20, bits: 16 },
    { name: "voice.wav", distort: 1, click: true }, { name: "voice.aiff" }];
  const wav = wavSource({ encoding: "pcm", bits: 24, channels: 2, rate: 44100, frames: 7000 });
  const sources = [speech, wav, aiff];
  const once = await vornik.process(speech, first);
  for (let i = 0; i < others.length; i++) await vornik.process(sources[i], others[i]);
  const again = await vornik.process(speech, first);
  assertSameBytes(again.bytes, Buffer.from(once.bytes));
  assert.deepEqual(again.messages, once.messages);
  // Two at once, as a page that starts one while another is still running.
  const [a, b] = await Promise.all([vornik.process(speech, first), vornik.process(wav, others[1])]);
  assertSameBytes(a.bytes, Buffer.from(once.bytes));
  assertSameBytes(b.bytes, runNative(wav, "voice.wav", { distort: 1, click: true }).bytes);
});

test("a source of exactly the limit is taken; one byte more is refused before it is read",
  async () => {
    const limit = vornik.MAX_SOURCE_BYTES;
    assert.equal(limit, 256 * 1024 * 1024);
    const largest = Buffer.alloc(limit);
    for (let at = 0; at < limit; at += speech.length) speech.copy(largest, at);
    const expected = runNative(largest, "long.raw").bytes;
    const shares = [];
    const got = await vornik.process(largest, { name: "long.raw", onProgress: (s) => shares.push(s) });
    assert.equal(got.status, 0, String(got.messages));
    assertSameBytes(got.bytes, expected);
    assert.equal(shares[shares.length - 1], 1);

    const tooLarge = new Uint8Array(limit + 1);
    const refused = await vornik.process(tooLarge, { name: "long.raw" });
    assert.equal(refused.bytes, null);
    assert.equal(refused.status, 255);
    assert.deepEqual(refused.messages, [`cannot read source "long.raw": it holds ${tooLarge.length} ` +
      "bytes, more than the 256 MiB (268435456 bytes) a source may have here"]);
  });

test("progress rises to exactly 1, also where the command stops short of the source's end",
  async (t) => {
    const trailing = Buffer.concat([wavSource({ encoding: "pcm", bits: 16, channels: 1, rate: 8000,
      frames: 30000 }), Buffer.from("LIST\0\0\x10\0"), Buffer.alloc(1024 * 1024)]);
    for (const [what, source, name] of [["raw", rawSource(20 * 4096 + 5), "long.raw"],
      ["WAV with a chunk after its samples", trailing, "tail.wav"], ["empty", Buffer.alloc(0), "e.raw"],
      ["one sample", Buffer.alloc(1), "one.raw"]]) {
      await t.test(what, async () => {
        const shares = [];
        const got = await vornik.process(source, { name, onProgress: (share) => shares.push(share) });
        assert.equal(got.status, 0, String(got.messages));
        assert.ok(shares.length >= 1);
        for (let i = 1; i < shares.length; i++) assert.ok(shares[i] >= shares[i - 1], String(shares));
        assert.equal(shares[shares.length - 1], 1);
        assert.equal(shares.indexOf(1), shares.length - 1, "1 was reported more than once");
      });
    }
  });

test("after the WebAssembly fails to load, the next call loads it again", async () => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "vornik-page-"));
  try {
    for (const file of ["vornik-process.js", "vornik-command.js", "vornik-command.wasm"]) {
      fs.copyFileSync(path.join(pageDir, file), path.join(copy, file));
    }
    const wasm = path.join(copy, "vornik-command.wasm");
    fs.renameSync(wasm, wasm + ".away");
    const fresh = require(path.join(copy, "vornik-process.js"));
    await assert.rejects(fresh.process(speech, { name: "speech.raw" }), /ENOENT/);
    fs.renameSync(wasm + ".away", wasm);
    const got = await fresh.process(speech, { name: "speech.raw" });
    assertSameBytes(got.bytes, runNative(speech, "speech.raw").bytes);
  } finally {
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

test("names: the result is NAME-vornik.wav, a path's last part counts", async () => {
  const table = [["voice.wav", "voice-vornik.wav"], ["speech.raw", "speech-vornik.wav"],
    ["take.2.wav", "take.2-vornik.wav"], ["noext", "noext-vornik.wav"],
    [".hidden", ".hidden-vornik.wav"], ["a/b/c.wav", "c-vornik.wav"], ["-", "source-vornik.wav"],
    ["dir/", "source-vornik.wav"], [undefined, "source-vornik.wav"], [null, "source-vornik.wav"],
    ["--help", "--help-vornik.wav"], ["-x.raw", "-x-vornik.wav"],
    ["a\uD800.raw", "a\uFFFD-vornik.wav"], ["a\u{1F916}.raw", "a\u{1F916}-vornik.wav"]];
  for (const [name, expected] of table) assert.equal(vornik.resultName(name), expected, name);
  const got = await vornik.process(speech, { name: "samples/speech.raw" });
  assert.equal(got.status, 0);
});

test("a raw source plays behind the command's own header; any other as it is", async (t) => {
  for (const length of [0, 1, 2, 4095, speech.length]) {
    await t.test(`raw, ${length} samples`, async () => {
      const source = speech.subarray(0, length);
      const wav = await vornik.playable(source);
      // The command's header for a WAV of as many samples: that of its result
      // for a source 3000 samples shorter.
      const header = length >= 3000
        ? runNative(speech.subarray(0, length - 3000), "short.raw").bytes.subarray(0, 44)
        : wavHeader(8000, length);
      assertSameBytes(wav.subarray(0, 44), header);
      assert.equal(wav.length, 44 + length + (length % 2));
      for (let i = 0; i < length; i++) {
        if (wav[44 + i] !== (source[i] ^ 0x80)) assert.fail(`sample ${i} is ${wav[44 + i]}`);
      }
    });
  }
  const wav = wavSource({ encoding: "pcm", bits: 16, channels: 1, rate: 8000, frames: 100 });
  for (const other of [wav, aiff, flac]) {
    assertSameBytes(await vornik.playable(other), other);
    assertSameBytes(await vornik.playable(whole(other)), other);
  }
});

// An 8-bit mono WAV's header, written out field by field.
function wavHeader(rate, samples) {
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + samples + (samples % 2), 4);
  header.write("WAVEfmt ", 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate, 28);
  header.writeUInt16LE(1, 32);
  header.writeUInt16LE(8, 34);
  header.write("data", 36);
  header.writeUInt32LE(samples, 40);
  return header;
}
