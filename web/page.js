// The page: takes a recording from the file picker or a drop, runs the
// command on it in a worker with the settings shown, and offers the newest
// result to play, see and download. A new setting or source while a run is
// under way ends that run; a slider runs once it has settled; only the newest
// run's result is ever shown. The source is offered for playing once the
// command has taken it.
//
// The status line's `data-state` says where the page is: "idle", "reading",
// "waiting" (for a slider to settle), "working", and at the end of a run
// "done", "refused" or "failed"; its `data-job` counts the runs started.
"use strict";

const $ = (id) => document.getElementById(id);
const controls = {
  file: $("source-file"), zone: $("drop-zone"), distort: $("distort"),
  distortValue: $("distort-value"), click: $("click"), gate: $("gate"),
  gateLevel: $("gate-level"), gateValue: $("gate-value"), bits16: $("bits16"),
  status: $("status"), progress: $("progress"), messages: $("messages"),
  sourceAudio: $("source-audio"), sourceFacts: $("source-facts"),
  resultAudio: $("result-audio"), sourcePicture: $("source-picture"),
  resultPicture: $("result-picture"), download: $("download"), limit: $("limit"),
};

// How long a slider rests before its value runs: keys held or pressed
// several times, and a drag, make one run.
const SETTLE_MS = 350;
// The samples the command adds to a source: 1500 of click at each end.
const ADDED_SAMPLES = 3000;
const HEADER_BYTES = 44;

let source = null;      // { name, bytes: ArrayBuffer, shown: whether it is offered for playing }
let worker = null;
let running = false;
let job = 0;            // the newest run or read; messages of any other are dropped
let settling = null;    // the timer of a slider that has not settled
let sourceUrl = null;
let resultUrl = null;

controls.limit.textContent = vornik.MAX_SOURCE_BYTES / (1024 * 1024) + " MiB";

function say(text, state) {
  controls.status.textContent = text;
  controls.status.dataset.state = state;
  controls.status.dataset.job = String(job);
}

function showMessages(lines) {
  controls.messages.replaceChildren(...lines.map((line) => {
    const item = document.createElement("li");
    item.textContent = line;
    return item;
  }));
}

// A command's refusal of the source (its first message) in words, with what
// to do about it.
function refusalInWords(message) {
  const found = /^cannot read source "(?:[^"\\]|\\.)*": (.*)$/.exec(message || "");
  if (!found) return "The command could not use this file: " + message + ".";
  const reason = found[1];
  const converts = reason.endsWith("; convert it to a 16-bit PCM WAV first");
  const container = /^(an? ([A-Za-z0-9-]+)) file\b[^;]*, not a WAV or raw samples/.exec(reason);
  if (container) {
    // RIFX and RF64 are kinds of WAV, which sox knows by the name .wav.
    const extension = /^[^;]*\(an? [^)]*WAV/.test(reason) ? "wav"
      : container[2].toLowerCase().replace(/-/g, "");
    return `This file is ${container[1]}. Convert it to WAV first, e.g. with ` +
      `sox in.${extension} out.wav.`;
  }
  const named = /^its name says (an? ([A-Za-z0-9-]+)) file, but it is no WAV/.exec(reason);
  if (named) {
    const extension = named[2].toLowerCase().replace(/-/g, "");
    return `This file's name says it is ${named[1]}. Convert it to WAV first, e.g. with ` +
      `sox in.${extension} out.wav; if it holds raw samples, give it a name such as voice.raw.`;
  }
  if (reason.startsWith("it has no RIFF/WAVE header")) {
    return "This file's name ends in .wav, but it is not a WAV. If it holds raw samples, give it " +
      "a name that does not end in .wav, such as voice.raw.";
  }
  const wav = /^a WAV file, but (.*?)(; convert it to a 16-bit PCM WAV first)?$/.exec(reason);
  if (wav) {
    return `This WAV file cannot be read: ${wav[1]}.` + (converts
      ? " Convert it to a 16-bit PCM WAV first, e.g. with sox in.wav -e signed-integer -b 16 " +
        "out.wav."
      : "");
  }
  if (/^it holds \d+ bytes, more than/.test(reason)) {
    return `This file is too large for this page, which takes up to ${controls.limit.textContent}.`;
  }
  return `The command could not read this file: ${reason}.`;
}

// The samples of a WAV the command wrote: unsigned 8-bit or signed 16-bit.
function resultFacts(wav) {
  const view = new DataView(wav.buffer, wav.byteOffset, wav.length);
  const bits = view.getUint16(34, true);
  const count = Math.floor(Math.min(view.getUint32(40, true), wav.length - HEADER_BYTES) / (bits / 8));
  const sampleAt = bits === 16
    ? (i) => view.getInt16(HEADER_BYTES + 2 * i, true) / 32768
    : (i) => (wav[HEADER_BYTES + i] - 128) / 128;
  return { rate: view.getUint32(24, true), bits, count, sampleAt };
}

function seconds(count, rate) {
  return (count / rate).toFixed(count / rate < 10 ? 2 : 1) + " s";
}

// The lowest and highest sample under each column, samples in -1..1.
function drawWave(canvas, count, sampleAt) {
  const context = canvas.getContext("2d");
  const { width, height } = canvas;
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, width, height);
  context.fillStyle = "#c8c8c0";
  context.fillRect(0, height / 2, width, 1);
  if (count === 0) return;
  context.fillStyle = "#1f5fbf";
  for (let x = 0; x < width; x++) {
    const from = Math.floor(x * count / width);
    const to = Math.max(from + 1, Math.floor((x + 1) * count / width));
    let low = 1;
    let high = -1;
    for (let i = from; i < to && i < count; i++) {
      const s = sampleAt(i);
      if (s < low) low = s;
      if (s > high) high = s;
    }
    const top = (1 - high) / 2 * height;
    context.fillRect(x, top, 1, Math.max(1, (high - low) / 2 * height));
  }
}

function clearPicture(canvas) { drawWave(canvas, 0, null); }

// The source as the browser decodes what it plays, its channels mixed.
async function drawSource(playable) {
  try {
    const decoded = await new OfflineAudioContext(1, 1, 8000).decodeAudioData(playable.slice(0));
    const channels = Array.from({ length: decoded.numberOfChannels }, (_, c) => decoded.getChannelData(c));
    drawWave(controls.sourcePicture, decoded.length,
      (i) => channels.reduce((sum, data) => sum + data[i], 0) / channels.length);
  } catch (error) {
    clearPicture(controls.sourcePicture);
  }
}

function clearResult() {
  if (resultUrl) URL.revokeObjectURL(resultUrl);
  resultUrl = null;
  controls.resultAudio.removeAttribute("src");
  controls.resultAudio.load();
  controls.resultAudio.hidden = true;
  controls.download.hidden = true;
  controls.download.removeAttribute("href");
  clearPicture(controls.resultPicture);
}

function clearSource() {
  if (sourceUrl) URL.revokeObjectURL(sourceUrl);
  sourceUrl = null;
  controls.sourceAudio.removeAttribute("src");
  controls.sourceAudio.load();
  controls.sourceAudio.hidden = true;
  controls.sourceFacts.textContent = "";
  clearPicture(controls.sourcePicture);
}

function stopWorker() {
  if (worker) worker.terminate();
  worker = null;
  running = false;
}

function stopSettling() {
  clearTimeout(settling);
  settling = null;
}

function newWorker() {
  const started = new Worker("worker.js");
  started.onmessage = (event) => onWorkerMessage(event.data);
  started.onerror = (event) => {
    event.preventDefault();
    stopWorker();
    controls.progress.hidden = true;
    say("The page could not run the command: " + (event.message || "its worker failed"), "failed");
  };
  return started;
}

function settings() {
  return {
    name: source.name,
    distort: Number(controls.distort.value),
    click: controls.click.checked,
    gate: controls.gate.checked ? Number(controls.gateLevel.value) : null,
    bits: controls.bits16.checked ? 16 : 8,
  };
}

function describe(chosen) {
  return `distort ${chosen.distort}, click ${chosen.click ? "on" : "off"}, ` +
    `gate ${chosen.gate === null ? "off" : chosen.gate + " dB"}, ${chosen.bits}-bit`;
}

function run() {
  stopSettling();
  if (!source) return;
  job += 1;
  if (running) stopWorker();
  if (!worker) worker = newWorker();
  running = true;
  clearResult();
  showMessages([]);
  controls.progress.value = 0;
  controls.progress.hidden = false;
  const chosen = settings();
  say(`Working on ${source.name} (${describe(chosen)})…`, "working");
  worker.postMessage({ job, bytes: source.bytes, settings: chosen, preview: !source.shown });
}

// A setting that is still moving: the run under way is for an old value and
// ends now; the new value runs once the control has rested.
function settle() {
  stopSettling();
  if (!source) return;
  if (running) stopWorker();
  job += 1;
  clearResult();
  showMessages([]);
  controls.progress.hidden = true;
  say("Waiting for the setting to settle…", "waiting");
  settling = setTimeout(run, SETTLE_MS);
}

function showSource(preview) {
  source.shown = true;
  sourceUrl = URL.createObjectURL(new Blob([preview], { type: "audio/wav" }));
  controls.sourceAudio.src = sourceUrl;
  controls.sourceAudio.hidden = false;
  drawSource(preview.buffer.slice(preview.byteOffset, preview.byteOffset + preview.length));
}

function onWorkerMessage(message) {
  if (message.job !== job) return;
  if (message.progress !== undefined) {
    controls.progress.value = message.progress;
    return;
  }
  running = false;
  controls.progress.hidden = true;
  if (message.failure) {
    say("The page could not run the command: " + message.failure, "failed");
    return;
  }
  const { bytes, messages, status } = message.result;
  showMessages(messages);
  if (!bytes) {
    // The source stays unoffered: it is shown only with a result.
    say(status === 255 ? refusalInWords(messages[0])
      : "The page gave the command a setting it does not take: " + messages[0], "refused");
    return;
  }
  if (message.preview) showSource(message.preview);
  const name = vornik.resultName(source.name);
  const facts = resultFacts(bytes);
  controls.sourceFacts.textContent = `${source.name}: ${facts.count - ADDED_SAMPLES} samples ` +
    `(${seconds(facts.count - ADDED_SAMPLES, facts.rate)}) at ${facts.rate} per second`;
  resultUrl = URL.createObjectURL(new Blob([bytes], { type: "audio/wav" }));
  controls.resultAudio.src = resultUrl;
  controls.resultAudio.hidden = false;
  controls.download.href = resultUrl;
  controls.download.download = name;
  controls.download.textContent = `Download ${name}`;
  controls.download.hidden = false;
  drawWave(controls.resultPicture, facts.count, facts.sampleAt);
  say(`Done: ${name}, ${facts.count} samples (${seconds(facts.count, facts.rate)}) at ` +
    `${facts.rate} per second, ${facts.bits}-bit.`, "done");
}

async function takeFile(file) {
  if (!file) return;
  // A run in progress is for the old file; an idle worker is kept, with the
  // WebAssembly it has compiled.
  stopSettling();
  if (running) stopWorker();
  job += 1;
  source = null;
  clearResult();
  clearSource();
  showMessages([]);
  controls.progress.hidden = true;
  const tooLarge = vornik.sizeRefusal(file.name, file.size);
  if (tooLarge) {
    showMessages([tooLarge]);
    say(refusalInWords(tooLarge), "refused");
    return;
  }
  const taken = job;
  say(`Reading ${file.name}…`, "reading");
  let bytes;
  try {
    bytes = await file.arrayBuffer();
  } catch (error) {
    if (taken === job) say(`Cannot read ${file.name}: ${error.message}`, "failed");
    return;
  }
  // Another file was picked while this one was read: only that one counts.
  if (taken !== job) return;
  source = { name: file.name, bytes, shown: false };
  run();
}

controls.file.addEventListener("change", () => takeFile(controls.file.files[0]));
controls.distort.addEventListener("input", () => {
  controls.distortValue.textContent = controls.distort.value;
  settle();
});
controls.gateLevel.addEventListener("input", () => {
  controls.gateValue.textContent = controls.gateLevel.value + " dB";
  settle();
});
controls.gate.addEventListener("change", () => {
  controls.gateLevel.disabled = !controls.gate.checked;
  run();
});
controls.click.addEventListener("change", run);
controls.bits16.addEventListener("change", run);

for (const type of ["dragenter", "dragover"]) {
  controls.zone.addEventListener(type, (event) => {
    event.preventDefault();
    controls.zone.classList.add("dragging");
  });
}
controls.zone.addEventListener("dragleave", () => controls.zone.classList.remove("dragging"));
controls.zone.addEventListener("drop", (event) => {
  event.preventDefault();
  controls.zone.classList.remove("dragging");
  takeFile(event.dataTransfer.files[0]);
});
// A file dropped beside the box is not opened by the browser in place of the page.
window.addEventListener("dragover", (event) => event.preventDefault());
window.addEventListener("drop", (event) => event.preventDefault());

// The controls as the browser may have kept them from an earlier visit.
controls.gateLevel.disabled = !controls.gate.checked;
controls.distortValue.textContent = controls.distort.value;
controls.gateValue.textContent = controls.gateLevel.value + " dB";
clearResult();
clearSource();
say(controls.status.textContent, "idle");
if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("service-worker.js").catch(() => {});
}
