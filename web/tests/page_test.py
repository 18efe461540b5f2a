"""The page in headless Chromium, used as a person would use it.

    python3 web/tests/page_test.py PAGE_DIR NATIVE_VORNIK EXAMPLE_SPEECH [SCREENSHOT]

PAGE_DIR is the built page, served here by a small static server that logs
every request; NATIVE_VORNIK is the command built natively, whose bytes each
download must equal. SCREENSHOT, if given, is where the picture of the page
after its first result is saved. Needs Debian's chromium, chromium-driver and
python3-selenium (scripts/install-packages web).
"""

import functools
import hashlib
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
import json
import math
import random
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

PAGE, NATIVE, SPEECH = (Path(a).resolve() for a in sys.argv[1:4])
SCREENSHOT = Path(sys.argv[4]).resolve() if len(sys.argv) > 4 else None
# A bound for a page that hangs: a wait ends as soon as its condition holds,
# and as soon as the page has ended a run in another way than the one waited
# for, or has logged an error, it fails, saying what the page says.
WAIT_SECONDS = 60
ENDED = ("done", "refused", "failed")
MAX_SOURCE_BYTES = 256 * 1024 * 1024
PAGE_FILES = {"/", "/index.html", "/page.css", "/page.js", "/worker.js", "/vornik-process.js",
              "/vornik-command.js", "/vornik-command.wasm", "/service-worker.js"}


class LoggedServer:
    """The page's folder over HTTP on a free port, each request's path kept."""

    def __init__(self):
        self.paths = []
        paths = self.paths

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                paths.append(self.path)

        handler = functools.partial(Handler, directory=str(PAGE))
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


def start_browser(profile, downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-dev-shm-usage", "--window-size=1000,1500",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    # Chromium's sandbox cannot start as root; anyone else keeps it.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(WAIT_SECONDS)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    return driver


def native_result(source, name, distort=9, click=True, gate=None, bits=8):
    """The native command's destination for SOURCE taken by NAME, with the options the page's
    controls stand for."""
    options = ["--distort=%d" % distort, "--click=" + ("on" if click else "off")]
    if gate is not None:
        options.append("--gate=%d" % gate)
    options.append("--bits=%d" % bits)
    with tempfile.TemporaryDirectory() as folder:
        shutil.copyfile(source, Path(folder) / name)
        destination = Path(folder) / (name.rsplit(".", 1)[0] + "-vornik.wav")
        subprocess.run(["timeout", "-k", "5", "60", str(NATIVE), *options, "--", name,
                        destination.name], cwd=folder, check=True)
        return destination.read_bytes()


def wav_16bit(path, rate, channels, seconds):
    """A 16-bit PCM WAV of a gliding tone with a pause in it."""
    frames = int(rate * seconds)
    samples = bytearray()
    phase = 0.0
    for i in range(frames):
        phase += 2 * math.pi * (140 + 60 * math.sin(i / rate * 2)) / rate
        value = 0 if frames * 0.4 < i < frames * 0.5 else int(12000 * math.sin(phase))
        samples += struct.pack("<h", value) * channels
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(samples), b"WAVE", b"fmt ", 16,
                         1, channels, rate, rate * channels * 2, channels * 2, 16, b"data",
                         len(samples))
    path.write_bytes(header + samples)


# Stand-ins the page's own timers and file reads go through, put in by a test
# to hold them: a slider's settling waits for fire_timers(), a file named in
# window.heldReads is read once release_read(NAME) is called.
HOLD_TIMERS = """
    window.heldTimers = new Map();
    let next = 0;
    window.setTimeout = (f) => { next += 1; heldTimers.set(next, f); return next; };
    window.clearTimeout = (id) => { heldTimers.delete(id); };
    window.fireTimers = () => {
      const due = [...heldTimers.values()];
      heldTimers.clear();
      due.forEach((f) => f());
      return due.length;
    };"""
COUNT_RUNS = """
    window.runs = [];
    window.stopped = 0;
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (message, moved) {
      runs.push(message.settings);
      return post.call(this, message, moved);
    };
    const terminate = Worker.prototype.terminate;
    Worker.prototype.terminate = function () { stopped += 1; return terminate.call(this); };"""
HOLD_RESULTS = """
    window.heldResults = [];
    window.holdingResults = true;
    const property = Object.getOwnPropertyDescriptor(Worker.prototype, "onmessage");
    Object.defineProperty(Worker.prototype, "onmessage", {
      configurable: true,
      get() { return property.get.call(this); },
      set(handler) {
        property.set.call(this, (event) => {
          if (holdingResults && event.data.progress === undefined) {
            heldResults.push(() => handler(event));
          } else {
            handler(event);
          }
        });
      },
    });
    window.releaseResults = () => {
      holdingResults = false;
      heldResults.splice(0).forEach((deliver) => deliver());
    };"""
KEEP_BLOBS = """
    window.blobs = new Map();
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => { const url = make(blob); blobs.set(url, blob); return url; };"""
HOLD_READS = """
    window.heldReads = new Map();
    window.readsDone = [];
    const read = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function () {
      const name = this.name;
      if (name !== undefined && heldReads.has(name)) {
        return new Promise((resolve) => heldReads.set(name, resolve))
          .then(() => read.call(this))
          .then((bytes) => { readsDone.push(name); return bytes; });
      }
      return read.call(this);
    };
    window.releaseRead = (name) => heldReads.get(name)();"""


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp(prefix="vornik-page-"))
        cls.downloads = cls.scratch / "downloads"
        cls.downloads.mkdir()
        cls.sources = cls.scratch / "sources"
        cls.sources.mkdir()
        shutil.copyfile(SPEECH, cls.sources / "speech.raw")
        wav_16bit(cls.sources / "voice.wav", 22050, 2, 2)
        # A source long enough that a run is still under way when the next
        # setting comes: an hour and a half of noise at 8000 a second.
        (cls.sources / "long.raw").write_bytes(random.Random(1).randbytes(48 * 1024 * 1024))
        (cls.sources / "voice.aiff").write_bytes(b"FORM\0\0\0\x20AIFFCOMM" + bytes(40))
        (cls.sources / "voice.mp3").write_bytes(b"ID3\x03" + bytes(60))
        # A-law samples, which the browser would play but the command refuses.
        alaw = bytes([0xd5]) * 8000
        (cls.sources / "alaw.wav").write_bytes(struct.pack(
            "<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(alaw), b"WAVE", b"fmt ", 16, 6, 1, 8000, 8000,
            1, 8, b"data", len(alaw)) + alaw)
        shutil.copyfile(SPEECH, cls.sources / "speech.wav")
        shutil.copyfile(SPEECH, cls.sources / "speech.mp3")
        (cls.sources / "rifx.wav").write_bytes(b"RIFX\0\0\0\x24WAVEfmt " + bytes(40))
        with open(cls.sources / "huge.raw", "wb") as huge:
            huge.truncate(MAX_SOURCE_BYTES + 1)
        with open(cls.sources / "largest.raw", "wb") as largest:
            largest.truncate(MAX_SOURCE_BYTES)
        cls.server = LoggedServer()
        cls.driver = start_browser(str(cls.scratch / "profile"), str(cls.downloads))

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()
        # Only the page's own files were asked for, from the server and by
        # the browser (its network log: every request it made).
        asked = set(p.split("?")[0] for p in cls.server.paths)
        stray = asked - PAGE_FILES
        shutil.rmtree(cls.scratch, ignore_errors=True)
        if stray:
            raise AssertionError("the page asked for files it does not have: %s" % sorted(stray))

    def setUp(self):
        self.errors = []
        self.driver.get(self.server.origin + "/")
        self.wait_for(lambda d: d.execute_script("return document.readyState") == "complete")
        for old in self.downloads.iterdir():
            old.unlink()

    def tearDown(self):
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] != "Network.requestWillBeSent":
                continue
            # Any request that could leave the browser (not blob:, data: or
            # the browser's own chrome:// files for its audio controls).
            url = message["params"]["request"]["url"]
            if url.split(":", 1)[0] in ("blob", "data", "chrome"):
                continue
            self.assertTrue(url.startswith(self.server.origin + "/"), "the page asked for " + url)

        # Nothing went wrong on the page: no error in its console (a script's,
        # a refused request, a policy's).
        self.console_errors()
        self.assertEqual(self.errors, [])

    def console_errors(self):
        self.errors += [e["message"] for e in self.driver.get_log("browser")
                        if e["level"] == "SEVERE"]
        return self.errors

    def state(self):
        status = self.element("status")
        return status.get_attribute("data-state"), int(status.get_attribute("data-job")), status.text

    def wait_for(self, condition, what="the page"):
        def holds(driver):
            if self.console_errors():
                raise AssertionError("the page logged errors: %s" % self.errors)
            return condition(driver)
        try:
            return WebDriverWait(self.driver, WAIT_SECONDS).until(holds)
        except TimeoutException:
            self.fail("%s did not happen within %d s; the page says: %s"
                      % (what, WAIT_SECONDS, self.state()[2]))
        except AssertionError as error:
            self.fail("while waiting for %s: %s; the page says: %s" % (what, error, self.state()[2]))

    def jobs(self):
        return self.state()[1]

    def wait_for_end(self, after, what="a run"):
        """The state in which the first run or read started after job AFTER ended."""
        def ended(driver):
            state, job, _ = self.state()
            return state if job > after and state in ENDED else False
        return self.wait_for(ended, what)

    def element(self, id_):
        return self.driver.find_element(By.ID, id_)

    def pick(self, name):
        self.element("source-file").send_keys(str(self.sources / name))

    def drop(self, name):
        """Drops a file on the page's box, as the browser does for a file dragged there."""
        chooser = self.driver.execute_script("""
            const input = document.createElement('input');
            input.type = 'file';
            input.style.display = 'none';
            document.body.append(input);
            return input;""")
        chooser.send_keys(str(self.sources / name))
        self.driver.execute_script("""
            const [input, zone] = arguments;
            const data = new DataTransfer();
            data.items.add(input.files[0]);
            for (const type of ['dragenter', 'dragover', 'drop']) {
              zone.dispatchEvent(new DragEvent(type, {dataTransfer: data, bubbles: true,
                                                      cancelable: true}));
            }
            input.remove();""", chooser, self.element("drop-zone"))

    def result_of(self, action, name):
        """Does ACTION, then waits for the run it starts to give the result NAME."""
        before = self.jobs()
        action()
        state = self.wait_for_end(before, "a result " + name)
        self.assertEqual(state, "done", "no result " + name + "; the page says: " + self.state()[2])
        link = self.element("download")
        self.assertTrue(link.is_displayed())
        self.assertEqual(link.get_attribute("download"), name)
        return link

    def download(self, link, name):
        link.click()
        target = self.downloads / name
        self.wait_for(lambda d: target.exists() and not any(
            p.suffix == ".crdownload" for p in self.downloads.iterdir()), "the download")
        got = target.read_bytes()
        target.unlink()
        return got

    def duration(self, id_):
        audio = self.element(id_)
        return self.wait_for(lambda d: d.execute_script(
            "const a = arguments[0]; return a.readyState >= 1 && isFinite(a.duration) ? "
            "a.duration : false", audio), "the duration of " + id_)

    def played_samples(self, id_):
        """The samples the audio element ID_ plays, as the browser decodes them at 8000 a second,
        each times 128 * 127, a whole number whether the browser takes an 8-bit sample's full
        scale as 128 or, above zero, as 127 (the page's object URLs are kept by KEEP_BLOBS)."""
        return self.driver.execute_async_script("""
            const [audio, done] = arguments;
            blobs.get(audio.src).arrayBuffer()
              .then((bytes) => new OfflineAudioContext(1, 1, 8000).decodeAudioData(bytes))
              .then((decoded) => done(Array.from(decoded.getChannelData(0), (s) => Math.round(s * 128 * 127))))
              .catch((error) => done(String(error)));""", self.element(id_))

    def assertSameBytes(self, got, expected, what):
        if got == expected:
            return
        at = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
                  min(len(got), len(expected)))
        self.fail("%s: %d bytes, the command's %d; they first differ at byte %d"
                  % (what, len(got), len(expected), at))

    def test_picked_raw_file_plays_its_samples_and_downloads_the_commands_bytes(self):
        self.driver.execute_script(KEEP_BLOBS)
        link = self.result_of(lambda: self.pick("speech.raw"), "speech-vornik.wav")
        self.assertSameBytes(self.download(link, "speech-vornik.wav"),
                             native_result(SPEECH, "speech.raw"), "the download")
        # Raw samples play at 8000 a second, each as it is; the result holds
        # 3000 more.
        size = SPEECH.stat().st_size
        self.assertAlmostEqual(self.duration("source-audio"), size / 8000, places=3)
        self.assertAlmostEqual(self.duration("result-audio"), (size + 3000) / 8000, places=3)
        raw = [b - 256 if b > 127 else b for b in SPEECH.read_bytes()]
        played = self.played_samples("source-audio")
        self.assertEqual(len(played), len(raw))
        if played != [r * 127 for r in raw]:
            self.assertEqual(played, [r * 128 if r > 0 else r * 127 for r in raw])
        self.assertEqual(self.element("source-facts").text,
                         "speech.raw: %d samples (%.2f s) at 8000 per second" % (size, size / 8000))
        self.assertEqual(self.element("status").text,
                         "Done: speech-vornik.wav, %d samples (%.2f s) at 8000 per second, 8-bit."
                         % (size + 3000, (size + 3000) / 8000))
        self.driver.execute_script("return arguments[0].play()", self.element("result-audio"))
        self.wait_for(lambda d: d.execute_script("return arguments[0].currentTime > 0",
                                                 self.element("result-audio")), "playing")
        self.assertEqual(self.element("messages").text, "")
        if SCREENSHOT:
            self.driver.execute_script("arguments[0].pause()", self.element("result-audio"))
            self.driver.save_screenshot(str(SCREENSHOT))
            self.assertEqual(SCREENSHOT.read_bytes()[:8], b"\x89PNG\r\n\x1a\n")

    def test_dropped_wav_with_settings_changed_by_keyboard(self):
        self.result_of(lambda: self.drop("voice.wav"), "voice-vornik.wav")
        # Every control is reached with Tab and named for a screen reader.
        self.driver.execute_script("document.activeElement.blur()")
        reached = []
        for _ in range(40):
            webdriver.ActionChains(self.driver).send_keys(Keys.TAB).perform()
            reached.append(self.driver.switch_to.active_element.get_attribute("id"))
        for id_ in ("source-file", "distort", "click", "gate", "bits16", "source-audio",
                    "result-audio", "download"):
            self.assertIn(id_, reached, "Tab does not reach " + id_)
            self.assertNotEqual(self.element(id_).accessible_name.strip(), "", id_ + " has no name")
        self.assertNotIn("gate-level", reached, "the gate's level is offered while it is off")
        self.assertNotEqual(self.element("gate-level").accessible_name.strip(), "")
        slider = self.element("distort")
        for key in (Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT):
            slider.send_keys(key)
        self.assertEqual(self.element("distort-value").text, "12")

        def click_off():
            self.element("click").send_keys(Keys.SPACE)
            self.assertFalse(self.element("click").is_selected())
        link = self.result_of(click_off, "voice-vornik.wav")
        self.assertSameBytes(self.download(link, "voice-vornik.wav"),
                             native_result(self.sources / "voice.wav", "voice.wav", 12, False),
                             "the download")
        # A WAV plays at its own rate, the source as it is and the result with
        # 3000 samples more.
        self.assertAlmostEqual(self.duration("source-audio"), 2.0, places=3)
        self.assertAlmostEqual(self.duration("result-audio"), (2 * 22050 + 3000) / 22050, places=3)
        self.assertEqual(self.element("source-facts").text,
                         "voice.wav: 44100 samples (2.00 s) at 22050 per second")

    def test_gate_and_16_bit_controls_give_the_commands_bytes(self):
        self.result_of(lambda: self.pick("speech.raw"), "speech-vornik.wav")
        gate, level = self.element("gate"), self.element("gate-level")
        self.assertFalse(level.is_enabled())

        def gate_on():
            gate.send_keys(Keys.SPACE)
            self.assertTrue(level.is_enabled())
        self.result_of(gate_on, "speech-vornik.wav")
        link = self.element("download")
        self.assertSameBytes(self.download(link, "speech-vornik.wav"),
                             native_result(SPEECH, "speech.raw", gate=-40), "the gate at -40")
        # The level by keyboard: ten steps up at once, then 16 bits.
        level.send_keys(Keys.PAGE_UP)
        self.assertEqual(self.element("gate-value").text, "-28 dB")
        link = self.result_of(lambda: self.element("bits16").send_keys(Keys.SPACE),
                              "speech-vornik.wav")
        got = self.download(link, "speech-vornik.wav")
        self.assertSameBytes(got, native_result(SPEECH, "speech.raw", gate=-28, bits=16),
                             "the gate at -28, 16 bits")
        self.assertEqual(struct.unpack("<H", got[34:36])[0], 16)
        self.assertIn("16-bit", self.element("status").text)
        size = SPEECH.stat().st_size
        self.assertAlmostEqual(self.duration("result-audio"), (size + 3000) / 8000, places=3)
        # Gate off again: the level goes back to being left alone.
        link = self.result_of(lambda: gate.send_keys(Keys.SPACE), "speech-vornik.wav")
        self.assertFalse(level.is_enabled())
        self.assertSameBytes(self.download(link, "speech-vornik.wav"),
                             native_result(SPEECH, "speech.raw", bits=16), "no gate, 16 bits")

    def test_slider_moved_several_steps_runs_once_it_settles(self):
        self.result_of(lambda: self.pick("speech.raw"), "speech-vornik.wav")
        self.driver.execute_script(HOLD_TIMERS + COUNT_RUNS)
        slider = self.element("distort")
        for _ in range(4):
            slider.send_keys(Keys.ARROW_LEFT)
        self.assertEqual(self.element("distort-value").text, "5")
        self.assertEqual(self.driver.execute_script("return runs"), [])
        self.assertEqual(self.state()[0], "waiting")
        self.assertFalse(self.element("download").is_displayed(), "an old result is still offered")
        before = self.jobs()
        self.assertEqual(self.driver.execute_script("return fireTimers()"), 1)
        self.assertEqual(self.wait_for_end(before), "done")
        runs = self.driver.execute_script("return runs")
        self.assertEqual([r["distort"] for r in runs], [5])
        self.assertSameBytes(self.download(self.element("download"), "speech-vornik.wav"),
                             native_result(SPEECH, "speech.raw", 5), "distort 5")

    def test_newest_setting_wins_and_the_run_under_way_ends(self):
        # The page hears of the first run's end only when the test lets it, so
        # that run is under way when the setting moves.
        self.driver.execute_script(HOLD_RESULTS + COUNT_RUNS)
        self.pick("long.raw")
        self.wait_for(lambda d: d.execute_script("return heldResults.length === 1"),
                      "the end of the first run")
        self.assertEqual(self.state()[0], "working")
        # New settings while that run goes on: it ends at once, its result is
        # dropped when it comes, and only the last setting's result counts.
        slider = self.element("distort")
        slider.send_keys(Keys.ARROW_LEFT)
        self.assertEqual(self.driver.execute_script("return stopped"), 1)
        before = self.jobs()
        self.driver.execute_script("releaseResults()")
        self.assertFalse(self.element("download").is_displayed(), "the old run's result is shown")
        for key in (Keys.ARROW_LEFT,) * 4:
            slider.send_keys(key)
        self.assertEqual(slider.get_attribute("value"), "4")
        self.assertEqual(self.wait_for_end(before, "the newest run"), "done")
        self.assertEqual(self.driver.execute_script("return runs.at(-1).distort"), 4)
        got = self.download(self.element("download"), "long-vornik.wav")
        self.assertEqual(hashlib.sha256(got).hexdigest(), hashlib.sha256(
            native_result(self.sources / "long.raw", "long.raw", 4)).hexdigest())

    def test_refused_sources_say_why_in_words_and_are_not_offered(self):
        table = [
            ("voice.aiff", "This file is an AIFF. Convert it to WAV first, e.g. with "
             "sox in.aiff out.wav.",
             'cannot read source "voice.aiff": an AIFF file, not a WAV or raw samples; '
             "convert it to a 16-bit PCM WAV first"),
            ("voice.mp3", "This file is an MP3. Convert it to WAV first, e.g. with "
             "sox in.mp3 out.wav.", None),
            ("speech.mp3", "This file's name says it is an MP3. Convert it to WAV first, e.g. "
             "with sox in.mp3 out.wav; if it holds raw samples, give it a name such as "
             "voice.raw.", None),
            ("alaw.wav", "This WAV file cannot be read: it holds A-law samples, which vornik "
             "does not read. Convert it to a 16-bit PCM WAV first, e.g. with sox in.wav "
             "-e signed-integer -b 16 out.wav.", None),
            ("rifx.wav", "This file is a RIFX. Convert it to WAV first, e.g. with "
             "sox in.wav out.wav.", None),
            ("speech.wav", "This file's name ends in .wav, but it is not a WAV. If it holds raw "
             "samples, give it a name that does not end in .wav, such as voice.raw.", None),
        ]
        for name, words, message in table:
            with self.subTest(name):
                self.result_of(lambda: self.pick("speech.raw"), "speech-vornik.wav")
                before = self.jobs()
                self.pick(name)
                self.assertEqual(self.wait_for_end(before, "the refusal of " + name), "refused")
                self.assertEqual(self.element("status").text, words)
                if message:
                    self.assertEqual(self.element("messages").text, message)
                self.assertNotEqual(self.element("messages").text, "")
                for id_ in ("source-audio", "result-audio", "download"):
                    self.assertFalse(self.element(id_).is_displayed(), id_ + " is offered")
                for id_ in ("source-audio", "result-audio"):
                    self.assertFalse(self.element(id_).get_attribute("src"), id_ + " has a source")
                self.assertEqual(self.element("source-facts").text, "")

    def test_source_over_the_limit_is_refused_and_the_page_goes_on(self):
        # The limit itself is taken: its run starts (and ends with the next file).
        self.pick("largest.raw")
        self.wait_for(lambda d: self.state()[0] not in ("idle", "reading"), "the run of largest.raw")
        self.assertEqual(self.state()[0], "working", self.state()[2])
        before = self.jobs()
        self.pick("huge.raw")
        self.assertEqual(self.wait_for_end(before, "the refusal of a large source"), "refused")
        self.assertIn('cannot read source "huge.raw": it holds %d bytes' % (MAX_SOURCE_BYTES + 1),
                      self.element("messages").text)
        self.assertEqual(self.element("status").text,
                         "This file is too large for this page, which takes up to 256 MiB.")
        self.assertFalse(self.element("download").is_displayed())
        link = self.result_of(lambda: self.pick("speech.raw"), "speech-vornik.wav")
        self.assertSameBytes(self.download(link, "speech-vornik.wav"),
                             native_result(SPEECH, "speech.raw"), "the download")

    def test_second_file_picked_while_the_first_is_read_shows_only_the_second(self):
        self.driver.execute_script(HOLD_READS + COUNT_RUNS + "heldReads.set('long.raw', null);")
        before = self.jobs()
        self.pick("long.raw")
        self.wait_for(lambda d: d.execute_script("return heldReads.get('long.raw') !== null"),
                      "the read of long.raw")
        self.assertEqual(self.state()[0], "reading")
        link = self.result_of(lambda: self.pick("voice.wav"), "voice-vornik.wav")
        self.assertGreater(self.jobs(), before)
        # The first read ends only now, after the second file's result.
        self.driver.execute_script("releaseRead('long.raw')")
        self.wait_for(lambda d: d.execute_script("return readsDone.includes('long.raw')"),
                      "the end of the first read")
        self.assertEqual(self.driver.execute_script("return runs.map((r) => r.name)"),
                         ["voice.wav"])
        self.assertEqual(self.state()[0], "done")
        self.assertEqual(link.get_attribute("download"), "voice-vornik.wav")
        self.assertTrue(self.element("source-facts").text.startswith("voice.wav: "))
        self.assertSameBytes(self.download(link, "voice-vornik.wav"),
                             native_result(self.sources / "voice.wav", "voice.wav"), "the download")

    def test_file_picker_takes_audio_files_and_says_which_it_reads(self):
        accept = self.element("source-file").get_attribute("accept").split(",")
        for kind in ("audio/*", ".wav", ".wave", ".raw"):
            self.assertIn(kind, accept)
        hint = self.element("source-hint").text
        for words in ("WAV", "raw signed 8-bit samples at 8000 per second", "MP3", "256 MiB"):
            self.assertIn(words, hint)
        self.assertIn("WAV", self.element("source-file").accessible_name)


class Offline(unittest.TestCase):
    def test_page_opens_and_works_once_its_server_is_gone(self):
        scratch = Path(tempfile.mkdtemp(prefix="vornik-offline-"))
        server = LoggedServer()
        driver = start_browser(str(scratch / "profile"), str(scratch))
        try:
            driver.get(server.origin + "/")
            WebDriverWait(driver, WAIT_SECONDS).until(lambda d: d.execute_script(
                "return navigator.serviceWorker.controller !== null"))
            server.stop()
            server = None
            driver.refresh()
            self.assertEqual(driver.title, "Vornik in the browser", "the page did not open offline")
            shutil.copyfile(SPEECH, scratch / "speech.raw")
            driver.find_element(By.ID, "source-file").send_keys(str(scratch / "speech.raw"))
            status = driver.find_element(By.ID, "status")
            WebDriverWait(driver, WAIT_SECONDS).until(
                lambda d: status.get_attribute("data-state") in ENDED)
            self.assertEqual(status.get_attribute("data-state"), "done", status.text)
            link = driver.find_element(By.ID, "download")
            link.click()
            target = scratch / "speech-vornik.wav"
            WebDriverWait(driver, WAIT_SECONDS).until(lambda d: target.exists() and not any(
                p.suffix == ".crdownload" for p in scratch.iterdir()))
            self.assertEqual(target.read_bytes(), native_result(SPEECH, "speech.raw", 9, 1))
        finally:
            driver.quit()
            if server:
                server.stop()
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
