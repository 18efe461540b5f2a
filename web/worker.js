// Runs the command for the page, off its main thread, one job at a time. The
// page ends this worker to replace a job still running with a newer one, so
// every message carries the job it belongs to. A job that asks for the
// source's preview gets it with a result, once the command has taken the
// source.
"use strict";
importScripts("vornik-command.js", "vornik-process.js");

self.onmessage = async (event) => {
  const { job, bytes, settings, preview } = event.data;
  try {
    const result = await vornik.process(bytes, Object.assign({}, settings, {
      onProgress: (share) => self.postMessage({ job, progress: share }),
    }));
    const playable = preview && result.bytes ? await vornik.playable(bytes) : null;
    const moved = [result.bytes, playable].filter((b) => b).map((b) => b.buffer);
    self.postMessage({ job, result, preview: playable }, [...new Set(moved)]);
  } catch (error) {
    self.postMessage({ job, failure: String(error) });
  }
};
