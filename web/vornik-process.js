// The command, compiled to WebAssembly, as one call:
//
//   const result = await vornik.process(bytes, { distort: 9, click: true, name: "voice.wav" });
//
// bytes    the source as a Uint8Array (a Node Buffer too) or an ArrayBuffer:
//          a WAV, or raw signed 8-bit samples, taken as 8000 samples per second.
// distort  1..32, default 9; a number outside is clamped, with the command's warning.
// click    true (default) or false: the noise bursts at each end.
// name     the source's file name, default "source": messages name it, and a
//          name ending in .wav must hold a WAV, as on the command line. Only
//          the part after the last "/" counts.
// onProgress  optional: called with the share of the source read, 0 to 1.
//
// It resolves to { bytes, messages, status }: the destination, an 8-bit mono WAV
// at the source's rate (at 8000 for raw samples), exactly as `vornik SOURCE
// NAME-vornik.wav 400 14 DISTORT CLICK` writes it, or null when the command
// refuses the source; the lines the command writes on standard error, without
// its "vornik: " prefix; and its exit status (0, or 255 for a refusal). cutoff
// and resonance are the command's defaults, 400 and 14: they do not change the
// sound. Each call runs a fresh instance, so calls never share state.
//
// Loaded in a page or a worker after vornik-command.js, this is the global
// `vornik`; under Node, require() it from the folder that holds
// vornik-command.js and vornik-command.wasm.
(function (root, define) {
  if (typeof module === "object" && module.exports) {
    const path = require("path");
    const fs = require("fs");
    module.exports = define(require(path.join(__dirname, "vornik-command.js")), () =>
      Promise.resolve(fs.readFileSync(path.join(__dirname, "vornik-command.wasm"))));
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
  const STATUS_FAILED = 255;
  // The command's defaults for the two settings that do not change the sound.
  const CUTOFF = "400";
  const RESONANCE = "14";
  const FOLDER = "/vornik";

  let compiled = null;
  function compiledCommand() {
    if (!compiled) {
      compiled = loadWasm().then((bytes) => WebAssembly.compile(bytes));
      compiled.catch(() => { compiled = null; });
    }
    return compiled;
  }

  // The source's file name as the command is given it: the part after the
  // last "/"; one the command would take for something else ("-" is
  // standard input) or that no file can have becomes "source".
  function sourceName(name) {
    const text = String(name === undefined || name === null ? "source" : name);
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

  // A name between double quotes as the command's messages give it: a quote
  // or backslash escaped, control characters (C0, DEL, C1) and bytes that
  // are not UTF-8 as \xNN.
  function quoted(name) {
    const bytes = new TextEncoder().encode(name);
    const hex = (b) => "\\x" + b.toString(16).padStart(2, "0");
    let out = "\"";
    for (let i = 0; i < bytes.length;) {
      const b = bytes[i];
      if (b === 0x22 || b === 0x5c) {
        out += "\\" + String.fromCharCode(b);
        i += 1;
      } else if (b < 0x20 || b === 0x7f) {
        out += hex(b);
        i += 1;
      } else if (b < 0x80) {
        out += String.fromCharCode(b);
        i += 1;
      } else if (b === 0xc2 && bytes[i + 1] < 0xa0) {
        out += hex(b) + hex(bytes[i + 1]);
        i += 2;
      } else {
        // TextEncoder writes only well-formed UTF-8.
        const length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
        out += new TextDecoder().decode(bytes.subarray(i, i + length));
        i += length;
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
  // program's name, and where the command names the sox command that
  // converts a source, without the shell command.
  function messageOf(line) {
    return line.replace(/^vornik: /, "")
      .replace(/; convert it with sox first: sox .*$/, "; convert it to a 16-bit PCM WAV first");
  }

  function settingText(value, fallback) {
    if (value === undefined || value === null) return fallback;
    if (value === true) return "1";
    if (value === false) return "0";
    return String(value);
  }

  // The source file's reads, reported as a share of its length.
  function reportReads(FS, path, size, onProgress) {
    const node = FS.lookupPath(path).node;
    const ops = node.stream_ops;
    let reported = -1;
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
  }

  async function process(bytes, settings) {
    const options = settings || {};
    const source = bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : bytes;
    if (!(source instanceof Uint8Array)) {
      throw new TypeError("vornik.process: the source must be a Uint8Array or an ArrayBuffer");
    }
    const name = sourceName(options.name);
    const tooLarge = sizeRefusal(name, source.length);
    if (tooLarge) return { bytes: null, messages: [tooLarge], status: STATUS_FAILED };

    const wasm = await compiledCommand();
    const lines = [];
    const command = await createVornikCommand({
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
    const FS = command.FS;
    FS.mkdir(FOLDER);
    FS.chdir(FOLDER);
    FS.writeFile(name, source, { canOwn: true });
    if (typeof options.onProgress === "function") {
      reportReads(FS, name, source.length, options.onProgress);
    }
    const destination = resultName(name);
    const status = command.callMain([name, destination, CUTOFF, RESONANCE,
      settingText(options.distort, "9"), settingText(options.click, "1")]);
    const result = status === 0 ? FS.readFile(destination) : null;
    return { bytes: result, messages: lines.map(messageOf), status };
  }

  return { process, resultName, sizeRefusal, quoted, MAX_SOURCE_BYTES };
});
