#!/usr/bin/python3
"""The browser page (build/web/angoka.html) in headless Chromium, used as a person uses it: files
chosen in the source boxes, the password typed, the numbers set, 開始 clicked, the boxes answered.
One browser for every test, offline from the start, on the page loaded from file://; a last test
loads it from a static server. Outputs take the download road (the save dialog removed, as in
browsers without one) into a folder of the test's own, or the save dialog's road through a fake
dialog that records what is written.

    page_test.py --page build/web/angoka.html --qivg build/bin/qivg --vectors tests/data/vectors
"""
import argparse
import csv
import functools
import http.server
import os
import pathlib
import random
import shutil
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import browser  # noqa: E402
from browser import Page, downloads, set_download_folder, wait_until  # noqa: E402

ARGS = None
DRIVER = None
SCRATCH = None

# What a run that fails as a vector row says last.
FAILURE_MESSAGES = {
    "wrong_password": "復号に失敗しました",
    "not_qivg": "正しいqivg形式ファイルではありませんでした",
    "too_short": "ファイルが短すぎるため復号できませんでした",
    "truncated": "ファイルが途中で切れているため復号できませんでした",
    "odd_length": "ZLTﾊﾞｲﾅﾘｻｰﾊﾞｰ ｴﾗｰ",
    "bad_hex": "ファイルの内容が壊れているため復号できませんでした",
}


def vector_rows():
    with open(ARGS.vectors / "vectors.tsv", encoding="utf-8", newline="") as table:
        return list(csv.DictReader(table, delimiter="\t", quoting=csv.QUOTE_NONE))


def reported_outcome(row):
    # A wrong password in a file that has the shape of a .qivg file under no setting at all is
    # reported as no .qivg file (see the vectors' README).
    no_qivg_shape = row["id"] in ("random_file", "crafted_one_line_end")
    return "not_qivg" if no_qivg_shape and row["expected"] == "wrong_password" else row["expected"]


def qivg(*arguments, cwd):
    return subprocess.run([str(ARGS.qivg), *map(str, arguments)], cwd=cwd, capture_output=True, text=True)


class PageTest(unittest.TestCase):
    """A fresh page and a download folder of its own for every test."""

    def setUp(self):
        self.folder = SCRATCH / self.id().rsplit(".", 1)[-1]
        self.folder.mkdir()
        self.page = Page(DRIVER, ARGS.page.as_uri())
        self.page.load()
        self.downloaded = self.new_download_folder("downloads")

    def new_download_folder(self, name):
        folder = self.folder / name
        folder.mkdir()
        set_download_folder(DRIVER, folder)
        return folder

    def file(self, name, data):
        path = self.folder / name
        path.write_bytes(data)
        return path

    def decrypt_pane(self, qivg_file, password, in_key, rounds, destination="decrypted.bin"):
        page = self.page
        page.click("Option2")
        page.choose("Text1_0", qivg_file)
        page.type("Text1_1", destination)
        page.type("Text2", password)
        page.set_number("UD", in_key)
        page.set_number("UD2", rounds)


class Window(PageTest):
    def test_the_controls_of_the_window_at_their_places(self):
        page, driver = self.page, DRIVER
        self.assertEqual(driver.title, "暗号化しましょ")
        form = page.el("Form1").rect
        self.assertEqual((form["width"], form["height"]), (500, 303))
        # Places in pixels inside the window (twips / 15, containers included), and captions.
        cases = [
            ("Frame2", (2, 2, 495, 161), "暗号化・復号"),
            ("Text1_0_box", (130, 24, 293, 18), None),
            ("Command1_0", (424, 24, 43, 19), "参照"),
            ("Text1_1", (130, 46, 293, 18), None),
            ("Command2", (406, 70, 79, 21), "開始"),
            ("Text2", (80, 86, 315, 18), None),
            ("Label5", (88, 110, 24, 16), "0"),
            ("Option2_label", (140, 128, 71, 19), "復号化"),
            ("Text1_2_box", (74, 182, 349, 18), None),
            ("Option4_label", (20, 238, 101, 21), "データ取り出し"),
            ("Command3", (404, 212, 79, 19), "開始"),
            ("Command4", (396, 280, 99, 21), "閉じる"),
            ("Label9", (4, 282, 135, 12), "QuorvaneHP"),
        ]
        for name, (left, top, width, height), caption in cases:
            with self.subTest(name):
                rect = page.el(name).rect
                self.assertEqual((round(rect["x"] - form["x"]), round(rect["y"] - form["y"]),
                                  round(rect["width"]), round(rect["height"])), (left, top, width, height))
                if caption is not None:
                    shown = page.el(name).get_attribute("aria-label") if name.startswith("Frame") else page.el(name).text
                    self.assertEqual(shown, caption)
        for name, kind in [("Text1_0", "file"), ("Text1_2", "file"), ("Text1_1", "text"), ("Text2", "password"),
                           ("UD", "number"), ("UD2", "number"), ("Option1", "radio"), ("Option4", "radio")]:
            self.assertEqual(page.el(name).get_attribute("type"), kind, name)
        for name, low, high, value in [("UD", "-10", "10", "0"), ("UD2", "1", "30", "1")]:
            spin = page.el(name)
            self.assertEqual((spin.get_attribute("min"), spin.get_attribute("max"), page.value(name)),
                             (low, high, value))
        self.assertTrue(page.el("Option1").is_selected())
        self.assertTrue(page.el("Option3").is_selected())
        self.assertFalse(page.el("RunProgress").is_displayed())
        self.assertEqual(driver.switch_to.active_element.get_attribute("id"), "Command2")
        # The keyboard goes through the controls in the window's tab order (a group of options is
        # one stop in a browser, its selected option).
        order = []
        for _ in range(6):
            driver.switch_to.active_element.send_keys(browser.Keys.TAB)
            order.append(driver.switch_to.active_element.get_attribute("id"))
        self.assertEqual(order, ["Option1", "UD2", "UD", "Text2", "Command1_1", "Text1_1"])

    def test_the_numbers_echo_their_value_and_stay_in_range(self):
        page = self.page
        for key, shown in [(browser.Keys.ARROW_DOWN, "-1"), (browser.Keys.PAGE_DOWN, "-6"),
                           (browser.Keys.PAGE_DOWN, "-10"), (browser.Keys.PAGE_UP, "-5")]:
            page.el("UD").send_keys(key)
            self.assertEqual(page.el("Label5").text, shown)
        page.set_number("UD2", 31)
        page.click("Text2")  # the number is taken when the box is left
        self.assertEqual(page.el("Label7").text, "30")

    def test_empty_boxes_are_asked_for_in_order(self):
        page = self.page
        self.assertEqual(page.run("Command2"), [("元ファイルを入力してください", ["OK"])])
        page.choose("Text1_0", self.file("a.txt", b"abc"))
        self.assertEqual(page.value("Text1_1"), "a.txt.qivg")
        page.type("Text1_1", "")
        self.assertEqual(page.run("Command2"), [("後ファイルを入力してください", ["OK"])])
        page.type("Text1_1", "a.qivg")
        self.assertEqual(page.run("Command2"), [("パスワードを入力してください", ["OK"])])
        self.assertEqual(DRIVER.switch_to.active_element.get_attribute("id"), "Text2")
        self.assertEqual(page.run("Command3"), [("ファイル名を入力してください", ["OK"])])
        self.assertEqual(downloads(self.downloaded), {})


class Decryption(PageTest):
    def test_every_vector_gives_its_outcome_and_bytes(self):
        page = self.page
        page.take_download_road()
        for row in vector_rows():
            with self.subTest(row["id"]):
                self.downloaded = self.new_download_folder(row["id"])
                self.decrypt_pane(ARGS.vectors / row["qivg"], row["password"], row["inkey"], row["rounds"])
                seen = page.run("Command2")  # every question: いいえ
                reported = reported_outcome(row)
                if reported == "ok":
                    self.assertEqual(seen[-1], ("decrypted.binに復号完了", ["OK"]))
                    self.assertEqual(downloads(self.downloaded, ["decrypted.bin"]),
                                     {"decrypted.bin": (ARGS.vectors / row["plain"]).read_bytes()})
                else:
                    self.assertEqual(seen[-1][0], FAILURE_MESSAGES[reported])
                    # No .qivg file at all is said once; a wrong password gets its two boxes.
                    if reported == "not_qivg":
                        self.assertEqual(len(seen), 1)
                    self.assertEqual(downloads(self.downloaded), {})

    def test_the_stored_name_is_offered_and_names_the_download(self):
        page = self.page
        page.take_download_road()
        self.decrypt_pane(ARGS.vectors / "secret.qivg", "Secret", 3, 5)
        seen = page.run("Command2", answers=[True])
        self.assertEqual(seen, [("元のファイル名secret.txtを検出しました。適応しますか？", ["はい", "いいえ"]),
                                ("secret.txtに復号完了", ["OK"])])
        self.assertEqual(downloads(self.downloaded, ["secret.txt"]),
                         {"secret.txt": (ARGS.vectors / "secret.plain").read_bytes()})
        self.assertEqual(page.value("Text1_1"), "secret.txt")

    def test_the_settings_finder_offers_the_numbers_that_match(self):
        page = self.page
        page.take_download_road()
        self.decrypt_pane(ARGS.vectors / "secret.qivg", "Secret", 0, 5)
        seen = page.run("Command2", answers=[True, False])
        self.assertEqual(seen[0], ("内部変化数 3、暗号化回数 5 ならパスワードが一致します。この設定で復号しますか？",
                                   ["はい", "いいえ"]))
        self.assertEqual(seen[-1], ("decrypted.binに復号完了", ["OK"]))
        self.assertEqual((page.value("UD"), page.el("Label5").text, page.value("UD2")), ("3", "3", "5"))
        self.assertEqual(downloads(self.downloaded, ["decrypted.bin"]),
                         {"decrypted.bin": (ARGS.vectors / "secret.plain").read_bytes()})

    def test_a_file_past_4_gib_is_read_at_the_right_places(self):
        # The file's first bytes and its last two, which end the envelope's last line, are those of
        # a good file; 4 GiB of zeros lie between. The open step reads the first and the last
        # bytes: read at the wrong place, the end would be zeros, and the file "cut short".
        good = (ARGS.vectors / "secret.qivg").read_bytes()
        big = self.folder / "big.qivg"
        with open(big, "wb") as f:
            f.write(good[:-2])
            f.seek(len(good) - 2 + (1 << 32) + 100)
            f.write(good[-2:])
        page = self.page
        page.take_download_road()
        self.decrypt_pane(big, "Secret", 3, 5)
        page.click("Command2")
        self.assertEqual(page.box()[1], "元のファイル名secret.txtを検出しました。適応しますか？")
        # The content ends at the zeros: the rest is read without a byte written, and 中止 must
        # reach the work all the same.
        page.press("いいえ")
        page.click("RunCancel")
        self.assertEqual(page.box()[1], "処理を中止しました")
        page.press("OK")
        wait_until(lambda: not page.running(), what="the end of the run")
        self.assertEqual(downloads(self.downloaded), {})

    def test_a_dropped_qivg_file_selects_decryption(self):
        page = self.page
        page.choose("Text1_2", ARGS.vectors / "secret.qivg")  # a File to drop
        DRIVER.execute_script("""
            const transfer = new DataTransfer();
            transfer.items.add(document.getElementById('Text1_2').files[0]);
            document.getElementById('Text1_0_box').dispatchEvent(
                new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        """)
        wait_until(lambda: page.el("Option2").is_selected(), what="復号化")
        self.assertEqual(page.value("Text1_1"), "secret")
        # Of several files only the first is taken, and the user is told so.
        DRIVER.execute_script("""
            const transfer = new DataTransfer();
            transfer.items.add(document.getElementById('Text1_2').files[0]);
            transfer.items.add(new File(['x'], 'other.txt'));
            document.getElementById('Text1_0_box').dispatchEvent(
                new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        """)
        self.assertEqual(page.box()[1:], ("複数のファイルがドロップされたため、最初のファイルだけを使います\nsecret.qivg",
                                          ["OK"]))
        page.press("OK")


class Encryption(PageTest):
    def encrypt(self, source, password, in_key, rounds):
        page = self.page
        page.choose("Text1_0", source)
        page.type("Text2", password)
        page.set_number("UD", in_key)
        page.set_number("UD2", rounds)
        return page.run("Command2")

    def decrypted_by_qivg(self, encrypted, password, in_key, rounds):
        """What the project's own decoder makes of `encrypted`: the file it writes under the stored
        name, by name."""
        folder = self.folder / "qivg"
        folder.mkdir()
        (folder / "in.qivg").write_bytes(encrypted)
        (folder / "password").write_text(password + "\n", encoding="utf-8")
        done = qivg("decrypt", "-k", in_key, "-n", rounds, "--password-file", "password", "-d", "out", "in.qivg",
                    cwd=folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        return {p.name: p.read_bytes() for p in (folder / "out").iterdir()}

    def test_an_encryption_is_read_exactly_by_qivg(self):
        self.page.take_download_road()
        data = random.Random(7).randbytes(3 * 1024 * 1024 + 11)  # past several chunks
        seen = self.encrypt(self.file("報告.bin", data), "パス1", -4, 7)
        self.assertEqual(seen, [("完了\n報告.bin.qivgに出力完了", ["OK"])])
        got = downloads(self.downloaded, ["報告.bin.qivg"])
        self.assertEqual(list(got), ["報告.bin.qivg"])
        # The size of every .qivg file: password and name in CP932 (a kana or kanji is two bytes),
        # two digits a byte, the rounds, the rest.
        self.assertEqual(len(got["報告.bin.qivg"]), 5 + 8 + 2 * len(data) + 7 + 25)
        self.assertEqual(self.decrypted_by_qivg(got["報告.bin.qivg"], "パス1", -4, 7), {"報告.bin": data})

    def test_the_save_dialog_road_writes_the_picked_file_and_closes_it(self):
        page = self.page
        page.fake_save_dialog()
        data = random.Random(8).randbytes(2 * 1024 * 1024 + 5)
        seen = self.encrypt(self.file("photo.jpg", data), "pw", 2, 3)
        self.assertEqual(seen, [("完了\nphoto.jpg.qivgに出力完了", ["OK"])])
        picked = page.picked()
        self.assertEqual((picked["offered"], picked["closed"], picked["aborted"], picked["removed"]),
                         (["photo.jpg.qivg"], 1, 0, 0))
        self.assertEqual(self.decrypted_by_qivg(picked["bytes"], "pw", 2, 3), {"photo.jpg": data})
        self.assertEqual(downloads(self.downloaded), {})
        self.assertFalse(page.el("notice").is_displayed())

    def test_the_save_dialog_cancelled_or_opened_on_a_second_click(self):
        page = self.page
        page.choose("Text1_0", self.file("a.txt", b"hello"))
        page.type("Text2", "pw")
        # Cancelled: nothing is written. Refused for want of a click of the user's own: the page
        # asks for one, and the dialog opens on it.
        cases = [("AbortError", [("処理を中止しました", ["OK"])], 0),
                 ("SecurityError", [("保存先を選んでください\na.txt.qivg", ["OK", "キャンセル"]),
                                    ("完了\na.txt.qivgに出力完了", ["OK"])], 1)]
        for error, boxes, closed in cases:
            with self.subTest(error):
                page.fake_save_dialog()
                DRIVER.execute_script("""
                    const pick = window.showSaveFilePicker;
                    let refused = false;
                    window.showSaveFilePicker = async (options) => {
                      if (refused) return pick(options);
                      refused = true;
                      throw new DOMException('no', arguments[0]);
                    };""".replace("arguments[0]", repr(error)))
                self.assertEqual(page.run("Command2"), boxes)
                self.assertEqual(page.picked()["closed"], closed)

    def test_a_destination_picked_with_its_browse_button_is_written_without_asking_again(self):
        page = self.page
        page.fake_save_dialog()
        page.choose("Text1_0", self.file("a.txt", b"hello"))
        page.type("Text1_1", "b.qivg")
        page.click("Command1_1")
        wait_until(lambda: DRIVER.execute_script("return window.picked.offered.length") == 1, what="the dialog")
        page.type("Text2", "pw")
        self.assertEqual(page.run("Command2"), [("完了\nb.qivgに出力完了", ["OK"])])
        picked = page.picked()
        self.assertEqual((picked["offered"], picked["closed"]), (["b.qivg"], 1))
        self.assertEqual(self.decrypted_by_qivg(picked["bytes"], "pw", 0, 1), {"a.txt": b"hello"})

    def test_return_in_the_password_box_starts_the_run(self):
        page = self.page
        page.take_download_road()
        page.choose("Text1_0", self.file("a.txt", b"hello"))
        page.type("Text2", "pw")
        page.el("Text2").send_keys(browser.Keys.ENTER)
        self.assertEqual(page.box()[1], "完了\na.txt.qivgに出力完了")
        page.press("OK")
        self.assertEqual(list(downloads(self.downloaded, ["a.txt.qivg"])), ["a.txt.qivg"])

    def test_a_file_that_cannot_take_the_last_bytes_is_no_success(self):
        # A small file's bytes reach the picked file only after the engine has finished: when the
        # file refuses them, the run is a failure and nothing of it is left.
        page = self.page
        page.fake_save_dialog(full=True)
        seen = self.encrypt(self.file("small.txt", b"a few bytes"), "pw", 0, 1)
        self.assertEqual(len(seen), 1)
        self.assertTrue(seen[0][0].startswith("ファイルの読み書きに失敗しました"), seen)
        picked = page.picked()
        self.assertEqual((picked["closed"], picked["aborted"], picked["removed"]), (0, 1, 1))

    def test_a_cancel_on_the_save_dialog_road_aborts_the_picked_file(self):
        page = self.page
        page.fake_save_dialog(hold_writes=True)
        page.choose("Text1_0", self.file("big.bin", bytes(8 * 1024 * 1024)))
        page.type("Text2", "pw")
        page.click("Command2")
        wait_until(lambda: page.el("RunCancel").is_displayed(), what="中止")
        wait_until(lambda: DRIVER.execute_script("return window.picked.offered.length") == 1, what="the dialog")
        page.click("RunCancel")
        DRIVER.execute_script("window.releaseWrites()")
        self.assertEqual(page.box()[1], "処理を中止しました")
        page.press("OK")
        wait_until(lambda: not page.running(), what="the end of the run")
        picked = page.picked()
        # Nothing of it is left: the writable aborted, the empty file the dialog made removed.
        self.assertEqual((picked["closed"], picked["aborted"], picked["removed"]), (0, 1, 1))

    def test_a_cancel_part_way_leaves_no_download(self):
        page = self.page
        page.take_download_road()
        source = self.folder / "large.bin"
        with open(source, "wb") as f:
            f.truncate(256 * 1024 * 1024)
        page.choose("Text1_0", source)
        page.type("Text2", "pw")
        page.click("Command2")
        wait_until(lambda: int(page.el("RunProgress").get_attribute("value") or 0) > 0, what="progress")
        page.click("RunCancel")
        self.assertEqual(page.box()[1], "処理を中止しました")
        page.press("OK")
        wait_until(lambda: not page.running(), what="the end of the run")
        self.assertEqual(downloads(self.downloaded), {})
        self.assertTrue(page.el("notice").is_displayed())


class Bmp(PageTest):
    def test_wrap_and_extract_are_exact(self):
        page = self.page
        page.take_download_road()
        data = random.Random(9).randbytes(5000)
        photo = self.file("photo.jpg", data)
        page.choose("Text1_2", photo)
        self.assertEqual(page.run("Command3"), [("photo.bmpに出力完了", ["OK"])])
        wrapped = downloads(self.downloaded, ["photo.bmp"])
        # The same bytes as qivg's wrapping.
        self.assertEqual(qivg("wrap", "photo.jpg", cwd=self.folder).returncode, 0)
        self.assertEqual(wrapped, {"photo.bmp": (self.folder / "photo.bmp").read_bytes()})
        self.assertEqual(wrapped["photo.bmp"][118:], data)

        self.downloaded = self.new_download_folder("extracted")
        page.click("Option4")
        page.choose("Text1_2", self.folder / "photo.bmp")
        seen = page.run("Command3", inputs=["jpg"])
        self.assertEqual(seen, [("photo.につける拡張子を入力してください(.は不必要)", ["OK", "キャンセル"])])
        self.assertEqual(downloads(self.downloaded, ["photo.jpg"]), {"photo.jpg": data})

        self.downloaded = self.new_download_folder("cancelled")
        self.assertEqual(len(page.run("Command3", inputs=[None])), 1)
        self.assertEqual(downloads(self.downloaded), {})


class Offline(unittest.TestCase):
    """Runs last: nothing the page did in the tests before asked for anything from the network
    (the browser's own chrome: pages aside) or broke its Content-Security-Policy; and the page
    works from a static server too."""

    @classmethod
    def setUpClass(cls):
        cls.requests = browser.network_requests(DRIVER)
        cls.console = DRIVER.get_log("browser")

    def test_the_page_made_no_request_and_broke_no_rule(self):
        self.assertTrue(any(url.startswith("file:") for url in self.requests))
        self.assertEqual([url for url in self.requests if not url.startswith(("file:", "blob:", "data:", "chrome:"))],
                         [])
        self.assertEqual([entry["message"] for entry in self.console if entry["level"] == "SEVERE"], [])

    def test_it_works_from_a_static_server(self):
        served = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, format, *arguments):
                served.append(self.path)

        handler = functools.partial(Handler, directory=str(ARGS.page.parent))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        DRIVER.set_network_conditions(offline=False, latency=0, download_throughput=-1, upload_throughput=-1)
        try:
            page = Page(DRIVER, f"http://127.0.0.1:{server.server_address[1]}/{ARGS.page.name}")
            page.load()
            page.fake_save_dialog()
            folder = SCRATCH / "served"
            folder.mkdir()
            (folder / "a.txt").write_bytes(b"hello")
            page.choose("Text1_0", folder / "a.txt")
            page.type("Text2", "pw")
            self.assertEqual(page.run("Command2"), [("完了\na.txt.qivgに出力完了", ["OK"])])
            self.assertEqual(page.picked()["closed"], 1)
        finally:
            server.shutdown()
        self.assertEqual(served, [f"/{ARGS.page.name}"])


def main():
    global ARGS, DRIVER, SCRATCH
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", type=pathlib.Path, required=True)
    parser.add_argument("--qivg", type=pathlib.Path, required=True)
    parser.add_argument("--vectors", type=pathlib.Path, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.page, ARGS.qivg, ARGS.vectors = ARGS.page.resolve(), ARGS.qivg.resolve(), ARGS.vectors.resolve()
    SCRATCH = browser.scratch_folder("angoka-page-")
    DRIVER = browser.start_chromium(SCRATCH / "profile", log_network=True)
    try:
        DRIVER.set_network_conditions(offline=True, latency=0, download_throughput=-1, upload_throughput=-1)
        loader = unittest.TestLoader()
        suite = unittest.TestSuite([loader.loadTestsFromTestCase(case)
                                    for case in (Window, Decryption, Encryption, Bmp, Offline)])
        if rest:
            suite = loader.loadTestsFromNames(rest, sys.modules[__name__])
        result = unittest.TextTestRunner(verbosity=2).run(suite)
    finally:
        DRIVER.quit()
        shutil.rmtree(SCRATCH, ignore_errors=True)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
