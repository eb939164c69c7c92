"""Checks of scripts/stress_report.py over JUnit files written here: a round and configuration that
wrote no results (no file, an unreadable one, one without a test) fails the report like a failed
test; results where every test passed do not.

usage: test_stress_report.py SOURCE_ROOT
"""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
REPORT = os.path.join(ROOT, "scripts", "stress_report.py")

PASSED = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux" tests="2" failures="0">
  <testcase name="tst_a" status="run"/>
  <testcase name="tst_b" status="run"/>
</testsuite>
"""
FAILED = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux" tests="1" failures="1">
  <testcase name="tst_a" status="fail"><failure message="Failed"/>
    <system-out>FAIL!  : Test::check() 'false' returned FALSE.</system-out></testcase>
</testsuite>
"""
EMPTY = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux" tests="0" failures="0">
</testsuite>
"""


class StressReportTest(unittest.TestCase):
    def report(self, files, *arguments, options=()):
        with tempfile.TemporaryDirectory() as folder:
            for name, text in files.items():
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text)
            run = subprocess.run([sys.executable, REPORT, *options, folder, *arguments], capture_output=True,
                                 text=True)
            return run.returncode, run.stdout

    def test_every_run_passed(self):
        files = {"test-1.xml": PASSED, "release-1.xml": PASSED, "test-2.xml": PASSED, "release-2.xml": PASSED}
        code, output = self.report(files, "2", "test", "release")
        self.assertEqual(code, 0, output)
        self.assertIn("no test failed in 2 rounds", output)

    def test_a_failed_test_fails(self):
        code, output = self.report({"test-1.xml": FAILED, "release-1.xml": PASSED}, "1", "test", "release")
        self.assertEqual(code, 1, output)
        self.assertIn("tst_a [test] failed in round(s) 1", output)
        self.assertIn("round 1: FAIL!  : Test::check() 'false' returned FALSE.", output)

    def test_a_single_run_is_named_as_asked(self):
        # scripts/test prints the failures of a single run of both configurations with its own name.
        code, output = self.report({"test-1.xml": FAILED, "release-1.xml": PASSED}, "1", "test", "release",
                                   options=("--name", "test"))
        self.assertEqual(code, 1, output)
        self.assertTrue(output.startswith("test: 1 failing test(s) in 1 rounds"), output)

    def test_a_run_without_results_fails(self):
        cases = {
            "missing": {"test-1.xml": PASSED, "release-1.xml": PASSED, "test-2.xml": PASSED},
            "unreadable": {"test-1.xml": PASSED, "release-1.xml": PASSED, "test-2.xml": PASSED,
                           "release-2.xml": "<testsuite"},
            "empty": {"test-1.xml": PASSED, "release-1.xml": PASSED, "test-2.xml": PASSED, "release-2.xml": EMPTY},
        }
        for name, files in cases.items():
            with self.subTest(name):
                code, output = self.report(files, "2", "test", "release")
                self.assertEqual(code, 1, output)
                self.assertIn("(run) [release] failed in round(s) 2", output)
                self.assertIn("ctest wrote no results", output)

    def test_without_arguments_the_files_found_are_the_runs(self):
        code, output = self.report({"test-1.xml": PASSED})
        self.assertEqual(code, 0, output)
        code, output = self.report({"test-1.xml": EMPTY})
        self.assertEqual(code, 1, output)
        code, output = self.report({})
        self.assertEqual(code, 1, output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
