#!/usr/bin/env python3
# scripts/test-summary on JUnit files of the shape ctest writes: the closing line it prints and its exit status,
# above all that a failed or unrun test never reads as passed.
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "test-summary")

PASSED = '<testcase name="A.Passes" status="run"><system-out>[       OK ] A.Passes</system-out></testcase>'
GTEST_SKIP = ('<testcase name="A.Skips" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>'
              '<system-out>[ RUN      ] A.Skips\nx_test.cpp:5: Skipped\nno /dev/full here\n\n'
              '[  SKIPPED ] A.Skips (0 ms)</system-out></testcase>')
RETURN_CODE_SKIP = ('<testcase name="Pkg" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>'
                    '<system-out>skipped: no dpkg-deb here</system-out></testcase>')
FAILED = '<testcase name="A.Fails" status="fail"><failure message=""/><system-out></system-out></testcase>'
# A program that is missing: ctest counts it as failed, yet writes it as "notrun" beside the skipped ones.
MISSING = ('<testcase name="A.Missing" status="notrun"><skipped message="Unable to find executable"/>'
           '<system-out>Unable to find executable: /nope</system-out></testcase>')


def junit(*cases):
    return '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)">' + "".join(cases) + "</testsuite>"


class TestSummary(unittest.TestCase):
    def run_summary(self, runs, missing_file=False):
        with tempfile.TemporaryDirectory() as folder:
            args = [sys.executable, SCRIPT, "scripts/test"]
            for label, cases in runs:
                path = os.path.join(folder, (label or "tests") + ".xml")
                if not missing_file:
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(junit(*cases))
                args.append(f"{label}={path}")
            done = subprocess.run(args, capture_output=True, text=True, check=False)
            return done.returncode, done.stdout.strip()

    def test_closing_line_and_status(self):
        cases = [
            ("every run passed",
             [("", [PASSED, PASSED]), ("Wine", [PASSED]), ("TSan", [PASSED]), ("sanitizers", [PASSED, PASSED])],
             0, "scripts/test: passed: 2 + 1 Wine + 1 TSan + 2 sanitizers, 0 skipped on purpose"),
            ("a GoogleTest skip and a skip by return code, each with its reason",
             [("", [PASSED, RETURN_CODE_SKIP]), ("sanitizers", [PASSED, GTEST_SKIP])],
             0, "scripts/test: passed: 1 + 1 sanitizers, 2 skipped on purpose (tests: no dpkg-deb here; "
                "sanitizers: no /dev/full here)"),
            ("the same reason in two runs is told once",
             [("", [GTEST_SKIP]), ("Wine", [GTEST_SKIP])],
             0, "scripts/test: passed: 0 + 0 Wine, 2 skipped on purpose (2x Wine, tests: no /dev/full here)"),
            ("a failed test",
             [("", [PASSED]), ("Wine", [PASSED, FAILED])],
             1, "scripts/test: FAILED: Wine: A.Fails (fail)"),
            ("a missing test program is a failure, not a skip",
             [("", [PASSED, MISSING])],
             1, "scripts/test: FAILED: tests: A.Missing (not run: Unable to find executable)"),
        ]
        for what, runs, status, line in cases:
            with self.subTest(what):
                self.assertEqual(self.run_summary(runs), (status, line))

    def test_a_run_without_results_fails(self):
        status, line = self.run_summary([("Wine", [PASSED])], missing_file=True)
        self.assertEqual(status, 1)
        self.assertTrue(line.startswith("scripts/test: FAILED: Wine: no results"), line)

    def test_failures_lists_the_failed_tests_of_one_run(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "run.xml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(junit(PASSED, FAILED, GTEST_SKIP, MISSING))
            done = subprocess.run([sys.executable, SCRIPT, "--failures", path], capture_output=True, text=True,
                                  check=False)
        self.assertEqual(done.stdout.splitlines(),
                         ["  A.Fails (fail)", "  A.Missing (not run: Unable to find executable)"])


if __name__ == "__main__":
    unittest.main()
