#!/usr/bin/env python3
"""The include check on small source trees: what it lets pass and what it lists."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                     "check-layers.py")


def run_check(files, code=None):
    """Writes files ({path: [included paths]}) into a fresh tree, each followed by its code
    ({path: text}), and runs the check on it."""
    code = code or {}
    with tempfile.TemporaryDirectory() as root:
        for path, includes in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write("".join(f'#include "{target}"\n' for target in includes))
                f.write("#include <QString>\n")
                f.write(code.get(path, ""))
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return result.returncode, result.stdout


class CheckLayers(unittest.TestCase):
    def test_includes_down_the_layers_pass(self):
        code, out = run_check({
            "platform/Folders.h": [],
            "platform/Folders.cpp": ["platform/Folders.h"],
            "lang/RSLng.h": [],
            "lang/RSLng.cpp": ["lang/RSLng.h", "platform/Folders.h", "RSLng.h"],
            "app/RSMain.cpp": ["lang/RSLng.h", "platform/Folders.h"],
            # Tests may include anything, and a generated file is not in the tree.
            "tests/lang/tst_rslng.cpp": ["app/RSMain.cpp", "lang/RSLng.h", "tst_rslng.moc"],
        })
        self.assertEqual(code, 0, out)
        self.assertIn("OK", out)

    def test_arrows_up_sideways_and_out_are_listed(self):
        code, out = run_check({
            "app/RSMain.h": [],
            "lang/RSLng.cpp": ["app/RSMain.h"],
            "config/RSCfgmng.h": [],
            "log/RSLog.cpp": ["config/RSCfgmng.h"],
            "tests/TestFiles.h": [],
            "prefs/RSPref.cpp": ["tests/TestFiles.h"],
        })
        self.assertEqual(code, 1, out)
        self.assertIn("lang/RSLng.cpp -> app/RSMain.h  (up: lang includes app)", out)
        self.assertIn("log/RSLog.cpp -> config/RSCfgmng.h  (log and config are one layer)", out)
        self.assertIn("prefs/RSPref.cpp -> tests/TestFiles.h  (tests/ is outside", out)

    def test_cycle_of_units_within_a_folder(self):
        code, out = run_check({
            "transfer/RSTrans.h": [],
            "transfer/RSTrans.cpp": ["transfer/RSTrans.h", "transfer/RSPortName.h"],
            "transfer/RSPortName.h": [],
            "transfer/RSPortName.cpp": ["transfer/RSPortName.h", "transfer/RSNetPort.h"],
            "transfer/RSNetPort.h": ["transfer/RSTrans.h"],
        })
        self.assertEqual(code, 1, out)
        self.assertIn("transfer/RSNetPort, transfer/RSPortName, transfer/RSTrans", out)
        self.assertIn("transfer/RSNetPort.h -> transfer/RSTrans.h", out)

    def test_cycle_of_folders(self):
        code, out = run_check({
            "app/RSMain.h": [],
            "app/RSMain.cpp": ["transfer/RSTransWindow.h"],
            "transfer/RSTransWindow.h": [],
            "transfer/RSTransWindow.cpp": ["app/RSMain.h"],
        })
        self.assertEqual(code, 1, out)
        self.assertIn("cycles between folders", out)
        self.assertIn("app, transfer", out)
        self.assertIn("app/RSMain, transfer/RSTransWindow", out)

    def test_rooms_inside_a_folder_are_layers(self):
        code, out = run_check({
            "app/cli/RSCli.h": [],
            "app/window/RSMain.cpp": ["app/cli/RSCli.h"],
            "app/main.cpp": ["app/cli/RSCli.h", "app/window/RSMain.cpp"],
        })
        self.assertEqual(code, 1, out)
        self.assertIn("app/window/RSMain.cpp -> app/cli/RSCli.h  (app/window and app/cli are one "
                      "layer)", out)
        self.assertNotIn("app/main.cpp ->", out)

    def test_function_defined_in_another_unit_than_its_declaration(self):
        files = {
            "app/cli/RSCliArgs.h": [],
            "app/cli/RSCliArgs.cpp": ["app/cli/RSCliArgs.h"],
            "app/cli/RSCliCommands.h": [],
            "app/cli/RSCliCommands.cpp": ["app/cli/RSCliCommands.h", "app/cli/RSCliArgs.h"],
        }
        code, out = run_check(files, {
            "app/cli/RSCliArgs.h": "namespace Cli {\nQString Commands(int first);\n}\n"
                                   "int Parse(const QString &text);\n",
            "app/cli/RSCliArgs.cpp": "namespace {\nQString Commands(int) { return {}; }\n}\n"
                                     "int Parse(const QString &text) { return 0; }\n",
            "app/cli/RSCliCommands.cpp": "// Cli::Commands() is made here\n"
                                         "QString Cli::Commands(int first)\n{\n"
                                         "    const auto f = [] { return 1; };\n"
                                         "    return {};\n}\n",
        })
        self.assertEqual(code, 1, out)
        self.assertIn("Cli::Commands: declared in app/cli/RSCliArgs.h, defined in "
                      "app/cli/RSCliCommands.cpp", out)
        self.assertIn("1 functions are defined", out)

        # Declared where it is defined: clean.
        code, out = run_check(files, {
            "app/cli/RSCliCommands.h": "namespace Cli {\nQString Commands(int first);\n}\n",
            "app/cli/RSCliCommands.cpp": "QString Cli::Commands(int first) { return {}; }\n",
        })
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
