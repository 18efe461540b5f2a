// The page: takes a recording from the file picker or a drop, runs the
// command on it in a worker with the settings shown, and offers the newest
// result to play, see and download. A new setting or source while a run is
// under way ends that run; only the newest run's result is ever shown.
"use strict";

const RAW_RATE = 8000;
const $ = (id) => document.getElementById(id);
const controls = {
  file: $("source-file"), zone: $("drop-zone"), distort: $("distort"),
  distortValue: $("distort-value"), click: $("click"), status: $("status"),
  progress: $("progress"), messages: $("messages"), sourceAudio: $("source-audio"),
  resultAudio: $("result-audio"), sourcePicture: $("source-picture"),
  resultPicture: $("result-picture"), download: $("download"),
};

let source = null;      // { name, bytes: ArrayBuffer }
let worker = null;
let running = false;
let job = 0;            // the newest run; messages of any other are dropped
let sourceUrl = null;
let resultUrl = null;

controls.limit = $("limit");
controls.limit.textContent = vornik.MAX_SOURCE_BYTES / (1024 * 1024) + " MiB";

function say(text) { controls.status.textContent = text; }

function showMessages(lines) {
  controls.messages.replaceChildren(...lines.map((line) => {
    const item = document.createElement("li");
    item.textContent = line;
    return item;
  }));
}

function isWav(bytes) {
  const head = new Uint8Array(bytes, 0, Math.min(12, bytes.byteLength));
  const text = String.fromCharCode(...head);
  return text.length === 12 && text.startsWith("RIFF") && text.endsWith("WAVE");
}

// Raw signed 8-bit samples as a WAV the browser plays, at the command's rate.
function rawAsWav(bytes) {
  const samples = new Uint8Array(bytes);
  const wav = new Uint8Array(44 + samples.length);
  const view = new DataView(wav.buffer);
  const text = (at, s) => { for (let i = 0; i < s.length; i++) wav[at + i] = s.charCodeAt(i); };
  text(0, "RIFF"); view.setUint32(4, 36 + samples.length, true); text(8, "WAVEfmt ");
  view.setUint32(16, 16, true); view.setUint16(20, 1, true); view.setUint16(22, 1, true);
  view.setUint32(24, RAW_RATE, true); view.setUint32(28, RAW_RATE, true);
  view.setUint16(32, 1, true); view.setUint16(34, 8, true); text(36, "data");
  view.setUint32(40, samples.length, true);
  for (let i = 0; i < samples.length; i++) wav[44 + i] = samples[i] ^ 0x80;
  return wav;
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

async function drawSource(bytes) {
  if (!isWav(bytes)) {
    const samples = new Int8Array(bytes);
    drawWave(controls.sourcePicture, samples.length, (i) => samples[i] / 128);
    return;
  }
  try {
    const decoded = await new OfflineAudioContext(1, 1, RAW_RATE).decodeAudioData(bytes.slice(0));
    const channels = Array.from({ length: decoded.numberOfChannels }, (_, c) => decoded.getChannelData(c));
    drawWave(controls.sourcePicture, decoded.length,
      (i) => channels.reduce((sum, data) => sum + data[i], 0) / channels.length);
  } catch (error) {
    clearPicture(controls.sourcePicture);
  }
}

// The command writes a 44-byte header, then unsigned 8-bit samples.
function drawResult(wav) {
  const count = Math.min(new DataView(wav.buffer, wav.byteOffset, 44).getUint32(40, true),
    wav.length - 44);
  drawWave(controls.resultPicture, count, (i) => (wav[44 + i] - 128) / 128);
}

function clearResult() {
  if (resultUrl) URL.revokeObjectURL(resultUrl);
  resultUrl = null;
  controls.resultAudio.removeAttribute("src");
  controls.resultAudio.load();
  controls.download.hidden = true;
  controls.download.removeAttribute("href");
  clearPicture(controls.resultPicture);
}

function stopWorker() {
  if (worker) worker.terminate();
  worker = null;
  running = false;
}

function newWorker() {
  const started = new Worker("worker.js");
  started.onmessage = (event) => onWorkerMessage(event.data);
  started.onerror = (event) => {
    event.preventDefault();
    stopWorker();
    controls.progress.hidden = true;
    say("The page could not run the command: " + (event.message || "its worker failed"));
  };
  return started;
}

function run() {
  if (!source) return;
  job += 1;
  if (running) stopWorker();
  if (!worker) worker = newWorker();
  running = true;
  clearResult();
  showMessages([]);
  controls.progress.value = 0;
  controls.progress.hidden = false;
  say(`Working on ${source.name} (distort ${controls.distort.value}, click ${controls.click.checked ? "on" : "off"})…`);
  worker.postMessage({ job, bytes: source.bytes, name: source.name,
    distort: Number(controls.distort.value), click: controls.click.checked });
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
    say("The page could not run the command: " + message.failure);
    return;
  }
  const { bytes, messages, status } = message.result;
  showMessages(messages);
  if (!bytes) {
    say(`Refused (status ${status}); no result.`);
    return;
  }
  const name = vornik.resultName(source.name);
  resultUrl = URL.createObjectURL(new Blob([bytes], { type: "audio/wav" }));
  controls.resultAudio.src = resultUrl;
  controls.download.href = resultUrl;
  controls.download.download = name;
  controls.download.textContent = `Download ${name}`;
  controls.download.hidden = false;
  drawResult(bytes);
  const header = new DataView(bytes.buffer, bytes.byteOffset, 44);
  const samples = Math.min(header.getUint32(40, true), bytes.length - 44);
  say(`Done: ${name}, ${samples} samples at ${header.getUint32(24, true)} per second.`);
}

async function takeFile(file) {
  if (!file) return;
  // A run in progress is for the old file; an idle worker is kept, with the
  // WebAssembly it has compiled.
  if (running) stopWorker();
  job += 1;
  source = null;
  clearResult();
  if (sourceUrl) URL.revokeObjectURL(sourceUrl);
  sourceUrl = null;
  controls.sourceAudio.removeAttribute("src");
  controls.sourceAudio.load();
  clearPicture(controls.sourcePicture);
  controls.progress.hidden = true;
  const tooLarge = vornik.sizeRefusal(file.name, file.size);
  if (tooLarge) {
    showMessages([tooLarge]);
    say("Refused: the recording is too large for this page; no result.");
    return;
  }
  const taken = job;
  say(`Reading ${file.name}…`);
  let bytes;
  try {
    bytes = await file.arrayBuffer();
  } catch (error) {
    if (taken === job) say(`Cannot read ${file.name}: ${error.message}`);
    return;
  }
  if (taken !== job) return;
  source = { name: file.name, bytes };
  const playable = isWav(bytes) ? bytes : rawAsWav(bytes);
  sourceUrl = URL.createObjectURL(new Blob([playable], { type: "audio/wav" }));
  controls.sourceAudio.src = sourceUrl;
  drawSource(bytes);
  run();
}

controls.file.addEventListener("change", () => takeFile(controls.file.files[0]));
controls.distort.addEventListener("input", () => {
  controls.distortValue.textContent = controls.distort.value;
});
controls.distort.addEventListener("change", run);
controls.click.addEventListener("change", run);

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

clearPicture(controls.sourcePicture);
clearPicture(controls.resultPicture);
if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("service-worker.js").catch(() => {});
}
