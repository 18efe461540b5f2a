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
# Generous bounds: a wait ends as soon as its condition holds.
WAIT_SECONDS = 120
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


def native_result(source, name, distort, click):
    """The native command's destination for SOURCE taken by NAME."""
    with tempfile.TemporaryDirectory() as folder:
        shutil.copyfile(source, Path(folder) / name)
        destination = Path(folder) / (name.rsplit(".", 1)[0] + "-vornik.wav")
        subprocess.run(["timeout", "-k", "5", "60", str(NATIVE), name, destination.name, "400",
                        "14", str(distort), str(click)], cwd=folder, check=True)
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
        with open(cls.sources / "huge.raw", "wb") as huge:
            huge.truncate(MAX_SOURCE_BYTES + 1)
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
        errors = [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def wait_for(self, condition, what="the page"):
        try:
            return WebDriverWait(self.driver, WAIT_SECONDS).until(condition)
        except TimeoutException:
            status = self.driver.find_element(By.ID, "status").text
            self.fail("%s did not happen; the page says: %s" % (what, status))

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

    def wait_for_result(self, name):
        link = self.element("download")
        self.wait_for(lambda d: link.is_displayed() and
                      link.get_attribute("download") == name, "a result " + name)
        return link

    def download(self, name):
        self.wait_for_result(name).click()
        target = self.downloads / name
        self.wait_for(lambda d: target.exists() and not any(
            p.suffix == ".crdownload" for p in self.downloads.iterdir()), "the download")
        return target.read_bytes()

    def duration(self, id_):
        audio = self.element(id_)
        return self.wait_for(lambda d: d.execute_script(
            "const a = arguments[0]; return a.readyState >= 1 && isFinite(a.duration) ? "
            "a.duration : false", audio), "the duration of " + id_)

    def test_picked_file_plays_and_downloads_the_commands_bytes(self):
        self.pick("speech.raw")
        got = self.download("speech-vornik.wav")
        self.assertEqual(hashlib.sha256(got).hexdigest(),
                         hashlib.sha256(native_result(SPEECH, "speech.raw", 9, 1)).hexdigest())
        # Raw samples play at 8000 a second; the result holds 3000 more.
        size = SPEECH.stat().st_size
        self.assertAlmostEqual(self.duration("source-audio"), size / 8000, places=3)
        self.assertAlmostEqual(self.duration("result-audio"), (size + 3000) / 8000, places=3)
        self.driver.execute_script("return arguments[0].play()", self.element("result-audio"))
        self.wait_for(lambda d: d.execute_script("return arguments[0].currentTime > 0",
                                                 self.element("result-audio")), "playing")
        self.assertEqual(self.element("messages").text, "")
        if SCREENSHOT:
            self.driver.execute_script("arguments[0].pause()", self.element("result-audio"))
            self.driver.save_screenshot(str(SCREENSHOT))
            self.assertEqual(SCREENSHOT.read_bytes()[:8], b"\x89PNG\r\n\x1a\n")

    def test_dropped_wav_with_settings_changed_by_keyboard(self):
        self.drop("voice.wav")
        self.wait_for_result("voice-vornik.wav")
        # Every control is reached with Tab and named for a screen reader.
        self.driver.execute_script("document.activeElement.blur()")
        reached = []
        for _ in range(40):
            webdriver.ActionChains(self.driver).send_keys(Keys.TAB).perform()
            reached.append(self.driver.switch_to.active_element.get_attribute("id"))
        for id_ in ("source-file", "distort", "click", "source-audio", "result-audio", "download"):
            self.assertIn(id_, reached, "Tab does not reach " + id_)
            self.assertNotEqual(self.element(id_).accessible_name.strip(), "", id_ + " has no name")
        slider = self.element("distort")
        for key in (Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT):
            slider.send_keys(key)
        self.assertEqual(self.element("distort-value").text, "12")
        self.element("click").send_keys(Keys.SPACE)
        self.assertFalse(self.element("click").is_selected())
        got = self.download("voice-vornik.wav")
        self.assertEqual(got, native_result(self.sources / "voice.wav", "voice.wav", 12, 0))
        # A WAV plays at its own rate, the source as it is and the result with
        # 3000 samples more.
        self.assertAlmostEqual(self.duration("source-audio"), 2.0, places=3)
        self.assertAlmostEqual(self.duration("result-audio"), (2 * 22050 + 3000) / 22050, places=3)

    def test_newest_setting_wins(self):
        self.pick("long.raw")
        progress = self.element("progress")
        self.wait_for(lambda d: progress.is_displayed() and
                      0 < float(progress.get_attribute("value")) < 1, "a run under way")
        # New settings while that run goes on: only the last one's result counts.
        slider = self.element("distort")
        for key in (Keys.ARROW_LEFT,) * 5:
            slider.send_keys(key)
        self.assertEqual(slider.get_attribute("value"), "4")
        got = self.download("long-vornik.wav")
        self.assertEqual(hashlib.sha256(got).hexdigest(), hashlib.sha256(
            native_result(self.sources / "long.raw", "long.raw", 4, 1)).hexdigest())

    def test_refused_source_shows_the_reason_and_no_result(self):
        self.pick("speech.raw")
        self.wait_for_result("speech-vornik.wav")
        self.pick("voice.aiff")
        messages = self.element("messages")
        self.wait_for(lambda d: "AIFF" in messages.text, "the refusal")
        self.assertEqual(messages.text, 'cannot read source "voice.aiff": an AIFF file, not a WAV '
                         "or raw samples; convert it to a 16-bit PCM WAV first")
        self.assertIn("Refused", self.element("status").text)
        self.assertFalse(self.element("download").is_displayed())
        self.assertFalse(self.element("result-audio").get_attribute("src"))

    def test_source_over_the_limit_is_refused_and_the_page_goes_on(self):
        self.pick("huge.raw")
        messages = self.element("messages")
        self.wait_for(lambda d: "256 MiB" in messages.text, "the refusal of a large source")
        self.assertIn('cannot read source "huge.raw": it holds %d bytes' % (MAX_SOURCE_BYTES + 1),
                      messages.text)
        self.assertFalse(self.element("download").is_displayed())
        self.pick("speech.raw")
        self.assertEqual(self.download("speech-vornik.wav"),
                         native_result(SPEECH, "speech.raw", 9, 1))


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
            WebDriverWait(driver, WAIT_SECONDS).until(
                lambda d: d.find_element(By.ID, "distort").is_displayed())
            shutil.copyfile(SPEECH, scratch / "speech.raw")
            driver.find_element(By.ID, "source-file").send_keys(str(scratch / "speech.raw"))
            link = driver.find_element(By.ID, "download")
            WebDriverWait(driver, WAIT_SECONDS).until(lambda d: link.is_displayed())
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
