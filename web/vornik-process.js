// The command, compiled to WebAssembly, as one call:
//
//   const result = await vornik.process(bytes, { distort: 9, click: true, name: "voice.wav" });
//
// bytes    the source as a Uint8Array (a Node Buffer too) or an ArrayBuffer:
//          a WAV, or raw signed 8-bit samples, taken as 8000 samples per second.
// distort  a whole number from 1 to 32, default 9.
// click    true (default) or false: the noise bursts at each end.
// gate     off (default: undefined, null or false), or a level in dBFS, a whole
//          number from -120 to 0: a block whose source peak is below it comes
//          out as silence instead of being levelled to full scale.
// bits     8 (default) or 16: the result's bits per sample; 16 holds the same
//          samples, each times 256.
// name     the source's file name, default "source" (also for null): messages
//          name it, and a name ending in .wav must hold a WAV, as on the
//          command line. Only the part after the last "/" counts; any name is
//          only a name, "-x" and "--help" too (a lone surrogate in it becomes
//          U+FFFD, as in any text encoded to UTF-8).
// onProgress  optional: called with the share of the source read, rising from
//          0 to exactly 1 when the run has read it all.
//
// It resolves to { bytes, messages, status }: the destination, a mono WAV at
// the source's rate (at 8000 for raw samples), exactly as `vornik
// --distort=DISTORT --click=on|off [--gate=GATE] [--bits=BITS] -- NAME
// NAME-vornik.wav` writes it, or null when there is none; the lines the
// command writes on standard error, without its "vornik: " prefix; and its
// exit status: 0, 1 for a setting it does not take (an unknown one, or a value
// out of range, each named in `messages`), or 255 when it refuses the source.
// cutoff and resonance are the command's defaults, 400 and 14: they do not
// change the sound. Each call runs a fresh instance, so calls never share
// state.
//
//   const wav = await vornik.playable(bytes);
//
// gives the source as a browser plays it: raw samples as an 8-bit WAV at
// 8000 samples per second, with the header the command writes; any other
// source as it is.
//
// Loaded in a page or a worker after vornik-command.js, this is the global
// `vornik`; under Node, require() it from the folder that holds
// vornik-command.js and vornik-command.wasm.
(function (root, define) {
  if (typeof module === "object" && module.exports) {
    const path = require("path");
    const fs = require("fs");
    module.exports = define(require(path.join(__dirname, "vornik-command.js")), () =>
      fs.promises.readFile(path.join(__dirname, "vornik-command.wasm")));
  } else {
    const here = typeof document !== "undefined" && document.currentScript
      ? document.currentScript.src : self.location.href;
    root.vornik = define(root.createVornikCommand, () =>
      fetch(new URL("vornik-command.wasm", here)).then((response) => {
        if (!response.ok) throw new Error("cannot load vornik-command.wasm: " + response.status);
        return response.arrayBuffer();
      }));
  }
})(typeof self !== "undefined" ? self : this, function (createVornikCommand, loadWasm) {
  "use strict";

  // The largest source taken: the source, the result and their copies are
  // all held in memory at once.
  const MAX_SOURCE_BYTES = 256 * 1024 * 1024;
  const STATUS_USAGE = 1;
  const STATUS_FAILED = 255;
  const FOLDER = "/vornik";
  // What a call takes: the source's name, the command's four options and a
  // progress report.
  const SETTINGS = ["name", "distort", "click", "gate", "bits", "onProgress"];

  let compiled = null;
  function compiledCommand() {
    if (!compiled) {
      compiled = loadWasm().then((bytes) => WebAssembly.compile(bytes));
      // A failed load is not kept: the next call tries again.
      compiled.catch(() => { compiled = null; });
    }
    return compiled;
  }

  // A fresh instance of the command, its messages gathered in `lines`.
  async function freshCommand(lines) {
    const wasm = await compiledCommand();
    return createVornikCommand({
      noInitialRun: true,
      thisProgram: "vornik",
      print: (line) => lines.push(line),
      printErr: (line) => lines.push(line),
      // The command's end is its status, never the host's: under Node the
      // default would set the process's exit code.
      quit: (status, thrown) => { throw thrown; },
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
        return {};
      },
    });
  }

  // Text as it is once encoded to UTF-8: a lone surrogate becomes U+FFFD.
  function wellFormed(text) {
    return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g,
      "\uFFFD");
  }

  // The source's file name as the command is given it: the part after the
  // last "/"; one the command would take for something else ("-" is
  // standard input) or that no file can have becomes "source".
  function sourceName(name) {
    const text = wellFormed(String(name === undefined || name === null ? "source" : name));
    const last = text.slice(text.lastIndexOf("/") + 1);
    if (last === "" || last === "." || last === ".." || last === "-" || last.includes("\0")) {
      return "source";
    }
    return last;
  }

  // NAME-vornik.wav for a source NAME.EXT (or NAME).
  function resultName(name) {
    const source = sourceName(name);
    const dot = source.lastIndexOf(".");
    return (dot > 0 ? source.slice(0, dot) : source) + "-vornik.wav";
  }

  // Characters that print as nothing or turn the text around them, which the
  // command's messages escape: the soft hyphen, the zero-width spaces and
  // joiners, the direction marks, embeddings, overrides and isolates, the
  // invisible operators and the byte order mark.
  function printsInvisibly(code) {
    return code === 0xad || (code >= 0x200b && code <= 0x200f) ||
      (code >= 0x202a && code <= 0x202e) || (code >= 0x2060 && code <= 0x2064) ||
      (code >= 0x2066 && code <= 0x2069) || code === 0xfeff;
  }

  // A name between double quotes as the command's messages give it: a quote
  // or backslash escaped, control characters (C0, DEL, C1) and invisible
  // ones as \xNN for each of their UTF-8 bytes.
  function quoted(name) {
    const encoder = new TextEncoder();
    const hex = (b) => "\\x" + b.toString(16).padStart(2, "0");
    let out = "\"";
    for (const character of wellFormed(String(name))) {
      const code = character.codePointAt(0);
      if (character === "\"" || character === "\\") {
        out += "\\" + character;
      } else if (code < 0x20 || (code >= 0x7f && code < 0xa0) || printsInvisibly(code)) {
        for (const b of encoder.encode(character)) out += hex(b);
      } else {
        out += character;
      }
    }
    return out + "\"";
  }

  // The refusal of a source too large to take, or null.
  function sizeRefusal(name, size) {
    if (size <= MAX_SOURCE_BYTES) return null;
    return "cannot read source " + quoted(sourceName(name)) + ": it holds " + size +
      " bytes, more than the " + MAX_SOURCE_BYTES / (1024 * 1024) + " MiB (" +
      MAX_SOURCE_BYTES + " bytes) a source may have here";
  }

  // The command's lines as a page or a script shows them: without the
  // program's name; a setting named as the call names it, without the
  // pointer to the command's help; where the command names the sox command
  // that converts a source, without the shell command.
  function messagesOf(lines) {
    return lines.filter((line) => line !== "Try 'vornik --help'.").map((line) => line
      .replace(/^vornik: /, "")
      .replace(/^--(distort|click|gate|bits) takes /, "$1 takes ")
      .replace(/; convert it with sox first: sox .*$/, "; convert it to a 16-bit PCM WAV first"));
  }

  // The command's options for the call's settings, or a problem with them.
  function optionsOf(options) {
    const unknown = Object.keys(options).filter((key) => !SETTINGS.includes(key));
    if (unknown.length > 0) {
      return { problem: "unknown option " + quoted(unknown[0]) + "; the options are " +
        SETTINGS.slice(0, -1).join(", ") + " and " + SETTINGS[SETTINGS.length - 1] };
    }
    const given = (value) => value !== undefined && value !== null;
    const words = [];
    if (given(options.distort)) words.push("--distort=" + String(options.distort));
    if (given(options.click)) {
      const click = options.click === true ? "on" : options.click === false ? "off" : options.click;
      words.push("--click=" + String(click));
    }
    if (given(options.gate) && options.gate !== false) words.push("--gate=" + String(options.gate));
    if (given(options.bits)) words.push("--bits=" + String(options.bits));
    return { words };
  }

  // The source file's reads, reported as a share of its length that never
  // goes back; `last` ends the run's reports at exactly 1.
  function reportReads(FS, path, size, onProgress) {
    const node = FS.lookupPath(path).node;
    const ops = node.stream_ops;
    let reported = 0;
    node.stream_ops = Object.assign({}, ops, {
      read(stream, buffer, offset, length, position) {
        const count = ops.read(stream, buffer, offset, length, position);
        const share = size === 0 ? 1 : Math.min(1, (position + count) / size);
        if (share - reported >= 0.01 || (share === 1 && reported < 1)) {
          reported = share;
          onProgress(share);
        }
        return count;
      },
    });
    return { last() { if (reported < 1) onProgress(1); } };
  }

  function bytesOf(bytes) {
    const source = bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : bytes;
    if (!(source instanceof Uint8Array)) {
      throw new TypeError("vornik: the source must be a Uint8Array or an ArrayBuffer");
    }
    return source;
  }

  async function process(bytes, settings) {
    const source = bytesOf(bytes);
    const options = settings || {};
    const { words, problem } = optionsOf(options);
    if (problem) return { bytes: null, messages: [problem], status: STATUS_USAGE };
    const name = sourceName(options.name);
    const tooLarge = sizeRefusal(name, source.length);
    if (tooLarge) return { bytes: null, messages: [tooLarge], status: STATUS_FAILED };

    const lines = [];
    const command = await freshCommand(lines);
    const FS = command.FS;
    FS.mkdir(FOLDER);
    FS.chdir(FOLDER);
    FS.writeFile(name, source, { canOwn: true });
    const progress = typeof options.onProgress === "function"
      ? reportReads(FS, name, source.length, options.onProgress) : null;
    const destination = resultName(name);
    // "--" ends the options: whatever the name looks like, it is a name.
    const status = command.callMain([...words, "--", name, destination]);
    const result = status === 0 ? FS.readFile(destination) : null;
    if (result && progress) progress.last();
    return { bytes: result, messages: messagesOf(lines), status };
  }

  // The source as a browser plays it: raw samples (what the command takes
  // as raw, by their first bytes) behind the command's own 8-bit WAV header
  // at their rate, each sample unsigned as an 8-bit WAV holds it; a WAV or
  // anything else as it is.
  async function playable(bytes) {
    const source = bytesOf(bytes);
    const command = await freshCommand([]);
    const first = command._malloc(Math.max(1, Math.min(source.length, 12)));
    command.HEAPU8.set(source.subarray(0, 12), first);
    const header = command._vornik_raw_preview_header(first, Math.min(source.length, 12),
      source.length);
    command._free(first);
    if (header === 0) return source;
    const padded = source.length + (source.length % 2);
    const wav = new Uint8Array(44 + padded);
    wav.set(command.HEAPU8.subarray(header, header + 44));
    for (let i = 0; i < source.length; i++) wav[44 + i] = source[i] ^ 0x80;
    return wav;
  }

  return { process, playable, resultName, sizeRefusal, quoted, MAX_SOURCE_BYTES };
});
