// Runs the command for the page, off its main thread, one job at a time. The
// page ends this worker to replace a job still running with a newer one, so
// every message carries the job it belongs to.
"use strict";
importScripts("vornik-command.js", "vornik-process.js");

self.onmessage = async (event) => {
  const { job, bytes, name, distort, click } = event.data;
  try {
    const result = await vornik.process(bytes, {
      name, distort, click,
      onProgress: (share) => self.postMessage({ job, progress: share }),
    });
    self.postMessage({ job, result }, result.bytes ? [result.bytes.buffer] : []);
  } catch (error) {
    self.postMessage({ job, failure: String(error) });
  }
};
