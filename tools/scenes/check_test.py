#!/usr/bin/env python3
"""The --check of the generators and of the formatter fails on what it must catch: a generated
file edited by hand, a hand-written file out of layout, a key given twice. Runs on a copy of
tools/scenes and scenes/, so the real files are never touched."""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]


class Check(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)
        shutil.copytree(HERE, self.root / "tools" / "scenes", ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copytree(ROOT / "scenes", self.root / "scenes")

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, name, *args):
        p = subprocess.run([sys.executable, "-B", str(self.root / "tools" / "scenes" / name), *args],
                           capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr

    def test_copy_is_up_to_date(self):
        for tool in ("make_teacher_scene.py", "format_scenes.py"):
            self.assertEqual(self.run_tool(tool, "--check"), (0, ""))

    def test_generated_file_edited_by_hand_fails_its_generator(self):
        p = self.root / "scenes" / "sample" / "teacher.json"
        text = p.read_text()
        self.assertIn('"speed": 0.6', text)
        p.write_text(text.replace('"speed": 0.6', '"speed": 0.7', 1))
        code, out = self.run_tool("make_teacher_scene.py", "--check")
        self.assertEqual(code, 1)
        self.assertIn("scenes/sample/teacher.json is not what tools/scenes/make_teacher_scene.py writes", out)
        self.assertEqual(self.run_tool("format_scenes.py", "--check")[0], 0)  # the layout is still right
        self.assertEqual(self.run_tool("make_teacher_scene.py"), (0, ""))
        self.assertEqual(p.read_text(), text)

    def test_hand_written_file_out_of_layout_is_formatted_with_its_data_kept(self):
        p = self.root / "scenes" / "level_end.json"
        data = json.loads(p.read_text())
        p.write_text(json.dumps(data))
        code, out = self.run_tool("format_scenes.py", "--check")
        self.assertEqual(code, 1)
        self.assertIn("scenes/level_end.json is not what tools/scenes/format_scenes.py writes", out)
        self.assertEqual(self.run_tool("format_scenes.py"), (0, ""))
        self.assertEqual(self.run_tool("format_scenes.py", "--check"), (0, ""))
        self.assertEqual(json.loads(p.read_text()), data)

    def test_key_given_twice_is_refused(self):
        p = self.root / "scenes" / "teaser.json"
        before = '{"objects": [{"name": "a", "active": true, "active": false}]}'
        p.write_text(before)
        code, out = self.run_tool("format_scenes.py")
        self.assertEqual(code, 2)
        self.assertIn('teaser.json: key "active" appears twice in one object', out)
        self.assertEqual(p.read_text(), before)  # nothing written


if __name__ == "__main__":
    unittest.main()
