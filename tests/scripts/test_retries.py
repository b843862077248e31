#!/usr/bin/python3
"""The rules by which the test command runs something again: check_run.py starts a program once
more only when it failed before printing anything, and notes it; ctest-rerun.py runs the failed
ctest tests once more and lists those that passed then, with their first run's exit code and
output, telling a first run that printed nothing from one that printed."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
CHECK_RUN = os.path.join(REPO, "tests", "cli", "check_run.py")
CTEST_RERUN = os.path.join(REPO, "scripts", "ctest-rerun.py")
PY = "/usr/bin/python3"


def first_then(flag, first, then):
    """A shell command that does `first` on its first run (marked by the file flag) and `then`
    on every later one."""
    return ["sh", "-c", f"if [ -e {flag} ]; then {then}; fi; touch {flag}; {first}"]


class CheckRunTests(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="cvnt-retries.")
        self.log = os.path.join(self.dir, "retries.jsonl")
        self.flag = os.path.join(self.dir, "ran")

    def tearDown(self):
        subprocess.call(["rm", "-rf", self.dir])

    def check_run(self, command, status=0, stdout="again\\n"):
        env = dict(os.environ, CVNT_RETRY_LOG=self.log)
        return subprocess.run([PY, CHECK_RUN, "--name", "case.Name", "--status", str(status), "--stdout", stdout,
                               "--stderr", "", "--"] + command, env=env, capture_output=True, text=True)

    def notes(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [json.loads(line) for line in f]

    def test_which_first_runs_are_run_again(self):
        # (what the first run does, check_run's status, the retries noted)
        rows = [
            ("exit 7", 0, [("case.Name", "start", 7)]),   # failed, printed nothing: a start, again
            ("echo boom; exit 7", 1, []),                 # printed something: never again
            ("echo boom >&2; exit 7", 1, []),
            ("echo again; exit 0", 0, []),                # passed at once
        ]
        for first, status, noted in rows:
            with self.subTest(first=first):
                for path in (self.flag, self.log):
                    if os.path.exists(path):
                        os.remove(path)
                result = self.check_run(first_then(self.flag, first, "echo again; exit 0"))
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                self.assertEqual([(n["test"], n["kind"], n["status"]) for n in self.notes()], noted)

    def test_a_program_that_fails_silently_twice_fails(self):
        result = self.check_run(["sh", "-c", "exit 7"])
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("exit status 7, expected 0", result.stdout)
        self.assertEqual(len(self.notes()), 1)


class CtestRerunTests(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="cvnt-rerun.")

    def tearDown(self):
        subprocess.call(["rm", "-rf", self.dir])

    def project(self, tests):
        """A CMake project of shell tests (name -> command) configured in self.dir/build."""
        source = os.path.join(self.dir, "source")
        os.makedirs(source)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.20)\nproject(retries NONE)\nenable_testing()\n")
            for name, command in tests.items():
                f.write(f"add_test(NAME {name} COMMAND sh -c [==[{command}]==])\n")
        build = os.path.join(self.dir, "build")
        subprocess.run(["cmake", "-S", source, "-B", build], check=True, capture_output=True)
        return build

    def rerun(self, build, log=None):
        return subprocess.run([PY, CTEST_RERUN, build, "2"] + ([log] if log else []), capture_output=True,
                              text=True, stdin=subprocess.DEVNULL)

    def flag(self, name):
        return os.path.join(self.dir, name)

    def test_tests_that_pass_only_when_run_again_are_listed_with_their_first_run(self):
        build = self.project({
            "silent": f"if [ -e {self.flag('s')} ]; then exit 0; fi; touch {self.flag('s')}; exit 3",
            "loud": f"if [ -e {self.flag('l')} ]; then exit 0; fi; touch {self.flag('l')}; echo first words; exit 4",
            "steady": "echo fine",
        })
        log = os.path.join(self.dir, "retries.jsonl")
        with open(log, "w") as f:
            f.write(json.dumps({"test": "lab.Some.test", "kind": "rerun", "status": "failed",
                                "output": "AssertionError: late"}) + "\n")
        result = self.rerun(build, log)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        listed = result.stdout.split("==== tests that passed only when run again ====", 1)[1]
        self.assertIn("silent: first run exit code 3, printed nothing", listed)
        self.assertIn("loud: first run exit code 4, printed output", listed)
        self.assertIn("    first words", listed)
        self.assertIn("lab.Some.test: failed, then passed when its runner ran it again", listed)
        self.assertIn("    AssertionError: late", listed)
        self.assertNotIn("steady", listed)
        self.assertIn("==== 2 ctest test(s) and 1 harness retry(ies) ====", listed)

    def test_a_test_that_fails_twice_fails_the_run_and_is_not_listed(self):
        build = self.project({"broken": "echo always; exit 5", "steady": "echo fine"})
        result = self.rerun(build)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertNotIn("passed only when run again", result.stdout)

    def test_a_run_without_failures_lists_nothing(self):
        result = self.rerun(self.project({"steady": "echo fine"}))
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertNotIn("passed only when run again", result.stdout)


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    unittest.main(verbosity=2)
