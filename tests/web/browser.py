"""Headless Chromium from Debian, through Selenium and Debian's chromedriver, for the browser
page's tests, its benchmark and its screenshot; and the page's window, driven as a person drives
it. Chromium runs as root without its sandbox, in a fresh profile, with everything that would
talk to the network on its own turned off."""
import base64
import json
import os
import pathlib
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


def start_chromium(profile, width=800, height=600, scale=1, log_network=False):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in [
        "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-default-apps", "--disable-domain-reliability", "--no-pings",
        "--disable-dev-shm-usage", f"--window-size={width},{height}",
        f"--force-device-scale-factor={scale}", f"--user-data-dir={profile}",
    ]:
        options.add_argument(argument)
    options.add_experimental_option("prefs", {
        "download.prompt_for_download": False,
        "profile.default_content_setting_values.automatic_downloads": 1,
    })
    logs = {"browser": "ALL"}
    if log_network:
        logs["performance"] = "ALL"
    options.set_capability("goog:loggingPrefs", logs)
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def wait_until(condition, timeout=30, what="a condition"):
    end = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except (NoSuchElementException, StaleElementReferenceException):
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.02)


class Page:
    """The page's window, used as a person uses it: files chosen in the source boxes, text typed,
    buttons clicked, the modal boxes read and answered."""

    def __init__(self, driver, url):
        self.driver = driver
        self.url = url

    def load(self):
        self.driver.get(self.url)
        wait_until(lambda: self.driver.find_element(By.ID, "Command2"), what="the window")

    def el(self, id):
        return self.driver.find_element(By.ID, id)

    def choose(self, box, path):
        self.el(box).send_keys(str(path))
        name = pathlib.Path(path).name
        wait_until(lambda: self.driver.find_element(By.CSS_SELECTOR, f"#{box}_box .pathbox-name").text == name,
                   what=f"{name} in {box}")

    def type(self, id, text):
        """Replaces the box's text, as select-all and typing do."""
        self.el(id).send_keys(Keys.CONTROL, "a", Keys.NULL, text or Keys.DELETE)

    def set_number(self, id, value):
        self.type(id, str(value))

    def click(self, id):
        self.el(id).click()

    def value(self, id):
        return self.el(id).get_attribute("value")

    def running(self):
        return self.el("Form1").get_attribute("aria-busy") == "true"

    def box(self, timeout=30):
        """The modal box on the page, once there is one: its title, its text and its buttons."""
        box = wait_until(lambda: self.driver.find_element(By.CSS_SELECTOR, "[role=alertdialog]"), timeout,
                         what="a modal box")
        return (box.find_element(By.CLASS_NAME, "box-title").text,
                box.find_element(By.CLASS_NAME, "box-text").get_attribute("textContent"),
                [b.text for b in box.find_elements(By.TAG_NAME, "button")])

    def press(self, label):
        box = self.driver.find_element(By.CSS_SELECTOR, "[role=alertdialog]")
        box.find_element(By.XPATH, f".//button[text()='{label}']").click()

        def closed():
            try:
                box.is_displayed()
                return False
            except StaleElementReferenceException:
                return True
        wait_until(closed, what="the box to close")

    def run(self, button, answers=(), inputs=(), timeout=60):
        """Clicks a start button and answers every box until the run is over: questions from
        `answers` (True: はい; none left: いいえ), input boxes from `inputs` (None: キャンセル; none
        left: キャンセル), messages with OK. Gives what every box said, one (text, buttons) each."""
        answers, inputs = list(answers), list(inputs)
        seen = []
        self.click(button)
        end = time.monotonic() + timeout
        while True:
            boxes = self.driver.find_elements(By.CSS_SELECTOR, "[role=alertdialog]")
            if boxes:
                title, text, buttons = self.box()
                seen.append((text, buttons))
                if "はい" in buttons:
                    self.press("はい" if answers and answers.pop(0) else "いいえ")
                elif "キャンセル" in buttons and self.driver.find_elements(By.CSS_SELECTOR, ".box input"):
                    answer = inputs.pop(0) if inputs else None
                    if answer is None:
                        self.press("キャンセル")
                    else:
                        field = self.driver.find_element(By.CSS_SELECTOR, ".box input")
                        field.send_keys(Keys.CONTROL, "a")
                        field.send_keys(answer)
                        self.press("OK")
                else:
                    self.press("OK")
            elif not self.running():
                return seen
            if time.monotonic() > end:
                raise AssertionError(f"the run did not end; it showed {seen}")
            time.sleep(0.02)

    def take_download_road(self):
        """The road of browsers without the save dialog: outputs are downloaded."""
        self.driver.execute_script("delete window.showSaveFilePicker;")

    def fake_save_dialog(self, hold_writes=False, full=False):
        """A save dialog that picks a new file in memory and records what is done with it: the name
        it was offered, the bytes written, and whether the file was closed, aborted or removed.
        With `hold_writes`, every write waits until window.releaseWrites(); when `full`, every write
        fails as on a full disk."""
        self.driver.execute_script("""
            const picked = window.picked = {offered: [], chunks: [], closed: 0, aborted: 0, removed: 0};
            let release = null;
            window.writesHeld = %s ? new Promise((resolve) => { release = resolve; }) : null;
            window.releaseWrites = () => release && release();
            window.showSaveFilePicker = async (options) => {
              picked.offered.push(options.suggestedName);
              return {name: options.suggestedName, createWritable: async () => ({
                write: async (bytes) => {
                  await window.writesHeld;
                  if (%s) throw new DOMException('The disk is full', 'QuotaExceededError');
                  picked.chunks.push(new Uint8Array(bytes));
                },
                close: async () => { picked.closed++; },
                abort: async () => { picked.aborted++; },
              }),
              // The new, empty file the dialog made.
              getFile: async () => new File([], options.suggestedName),
              remove: async () => { picked.removed++; }};
            };
        """ % ("true" if hold_writes else "false", "true" if full else "false"))

    def picked(self):
        """What the fake save dialog recorded, the bytes joined."""
        record = self.driver.execute_script("""
            const p = window.picked;
            let size = 0;
            for (const c of p.chunks) size += c.length;
            const all = new Uint8Array(size);
            let at = 0;
            for (const c of p.chunks) { all.set(c, at); at += c.length; }
            let text = '';
            for (let i = 0; i < all.length; i += 32768) text += String.fromCharCode(...all.subarray(i, i + 32768));
            return {offered: p.offered, closed: p.closed, aborted: p.aborted, removed: p.removed, bytes: btoa(text)};
        """)
        record["bytes"] = base64.b64decode(record["bytes"])
        return record


def set_download_folder(driver, folder):
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(folder), "eventsEnabled": True})


def downloads(folder, expected=(), settle=0.3, timeout=60):
    """The finished downloads in `folder`, by name: once the `expected` names are there and none
    is in progress, or, expecting none, once nothing has started for `settle` seconds."""
    folder = pathlib.Path(folder)
    end = time.monotonic() + timeout
    while True:
        names = sorted(p.name for p in folder.iterdir())
        if not any(n.endswith(".crdownload") for n in names) and set(expected) <= set(names):
            if expected:
                return {n: (folder / n).read_bytes() for n in names}
            time.sleep(settle)
            if sorted(p.name for p in folder.iterdir()) == names:
                return {n: (folder / n).read_bytes() for n in names}
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for the downloads {expected} in {folder}: {names}")
        time.sleep(0.02)


def network_requests(driver):
    """Every URL the browser was asked to fetch since the last call (the performance log)."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            urls.append(message["params"]["request"]["url"])
    return urls


def scratch_folder(prefix):
    return pathlib.Path(tempfile.mkdtemp(prefix=prefix))
