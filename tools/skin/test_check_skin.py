#!/usr/bin/python3
"""The skin checker on a small valid skin and on copies of it that each carry one fault."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_skin  # noqa: E402

TABLE = ("category\tlanguage_code\tzh_CN\ten_US\n"
         "category\tlanguage_name\t简体中文\tEnglish\n"
         "common\tprompt\t提示\tNotice\n"
         "common\tclose_tip\t关闭\tClose\n")
LAYOUT = """<?xml version="1.0" encoding="UTF-8"?>
<Window size="436,220" layeredimage="file='common\\shadow.png' corner='26,22,26,30'">
  <Font id="1" name="Microsoft YaHei UI" size="14" />
  <VerticalLayout bkcolor="#FF28282E">
    <Label name="titlelabel" text="@prompt" font="1" />
    <Button name="closebtn" tooltip="@close_tip" bkimage="close.png" hotbkcolor="#FFFF4733" />
    <Control bkimage="file='color' color='#FF000000'" />
  </VerticalLayout>
</Window>
"""
BUNDLE = ('<?xml version="1.0" encoding="UTF-8"?>\n<StringBundle ver="1">\n'
          '  <String id="sure">{sure}</String>\n  <String id="cancel">{cancel}</String>\n</StringBundle>\n')


class CheckSkinTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="skin-check-")
        self.skin = os.path.join(self.root, "skin")
        self.images = os.path.join(self.root, "images")
        self.write("skin/multi_language.tsv", TABLE)
        self.write("skin/common/box.xml", LAYOUT)
        self.write("skin/language/downloader_en.xml", BUNDLE.format(sure="OK", cancel="Cancel"))
        self.write("skin/language/downloader_cn.xml", BUNDLE.format(sure="确定", cancel="取消"))
        for folder in ("", "enlarge200/"):
            self.write(f"images/{folder}close.png", "png")
            self.write(f"images/{folder}common/shadow.png", "png")
        self.write("refs.txt", "# what the code asks\nkey prompt\nimage close.png\n")

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def edit(self, relative, old, new):
        path = os.path.join(self.root, relative)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(old, text)
        self.write(relative, text.replace(old, new))

    def faults(self):
        return check_skin.check(self.skin, self.images, os.path.join(self.root, "refs.txt"))

    def assertOneFault(self, *words):
        faults = self.faults()
        self.assertEqual(1, len(faults), faults)
        for word in words:
            self.assertIn(word, faults[0])

    def test_valid_skin_passes(self):
        self.assertEqual([], self.faults())

    def test_missing_image_fails(self):
        os.remove(os.path.join(self.images, "close.png"))
        faults = self.faults()
        self.assertEqual(2, len(faults), faults)  # the layout's and the code's reference
        self.assertTrue(all("close.png" in f for f in faults))

    def test_missing_200_percent_image_fails(self):
        os.remove(os.path.join(self.images, "enlarge200", "common", "shadow.png"))
        self.assertOneFault("common/box.xml", "200 %", "common/shadow.png")

    def test_undefined_font_id_fails(self):
        self.edit("skin/common/box.xml", 'font="1"', 'font="3"')
        self.assertOneFault("common/box.xml", "font id 3")

    def test_missing_language_key_fails(self):
        self.edit("skin/common/box.xml", "@close_tip", "@close_tips")
        self.assertOneFault("common/box.xml", "'close_tips'")

    def test_key_the_code_uses_must_be_in_the_table(self):
        self.write("refs.txt", "key no_such_key\n")
        self.assertOneFault("no_such_key")

    def test_malformed_layout_fails(self):
        self.edit("skin/common/box.xml", "</VerticalLayout>", "")
        self.assertOneFault("common/box.xml", "malformed")

    def test_table_without_chinese_first_fails(self):
        self.edit("skin/multi_language.tsv", "language_code\tzh_CN\ten_US", "language_code\ten_US\tzh_CN")
        faults = self.faults()
        self.assertTrue(faults and "language_code" in faults[0], faults)

    def test_table_row_with_empty_text_fails(self):
        self.edit("skin/multi_language.tsv", "关闭\tClose", "关闭\t")
        self.assertTrue(any("multi_language.tsv:4" in f for f in self.faults()))

    def test_bundle_missing_an_id_fails(self):
        self.edit("skin/language/downloader_cn.xml", '  <String id="cancel">取消</String>\n', "")
        self.assertOneFault("downloader_cn.xml", "'cancel'")

    def test_bundle_with_empty_text_fails(self):
        self.edit("skin/language/downloader_cn.xml", ">取消<", "><")
        self.assertOneFault("downloader_cn.xml", "cancel")

    def test_command_line_exit_code(self):
        script = os.path.join(HERE, "check_skin.py")
        ok = subprocess.run([sys.executable, script, self.skin, self.images], capture_output=True, text=True)
        self.assertEqual(0, ok.returncode, ok.stderr)
        self.edit("skin/common/box.xml", 'font="1"', 'font="9"')
        bad = subprocess.run([sys.executable, script, self.skin, self.images], capture_output=True, text=True)
        self.assertEqual(1, bad.returncode)
        self.assertIn("font id 9", bad.stderr)


if __name__ == "__main__":
    unittest.main()
