"""The host program itself, under Wine in the lab host namespace."""

from labkit import LabTestCase


class HostProgramTests(LabTestCase):

    def run_host(self, *args):
        return self.lab.wine([self.lab.host_exe] + list(args))

    def test_usage_and_loading_errors_exit_with_2(self):
        cases = [
            ((), "usage"),
            (("Z:\\no\\such\\library.dll", "init"), "LoadLibraryW"),
            (("kernel32.dll", "init"), "GetProcAddress(Initialize)"),          # a library without the exports
            (("kernel32.dll", "enumerate", ""), "GetProcAddress(Enumerate)"),
            (("kernel32.dll", "frobnicate"), "unknown operation"),
            (("kernel32.dll", "configure", "<A>1</A>"), "needs 2 argument"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                rc, out, err = self.run_host(*args)
                self.assertEqual(rc, 2, out + err)
                self.assertIn(message, err)
                self.assertNotIn("RESULT", out)

    def test_operations_without_exports_run_in_order(self):
        rc, out, err = self.run_host("kernel32.dll", "sleep", "120", "stats", "sleep", "0")
        self.assertEqual(rc, 0, err)
        lines = out.splitlines()
        self.assertEqual([l.split()[:3] for l in lines if l.startswith("RESULT")],
                         [["RESULT", "sleep", "0"], ["RESULT", "stats", "0"], ["RESULT", "sleep", "0"]])
        self.assertGreaterEqual(int(lines[0].split()[3]), 100)
        stats = [l for l in lines if l.startswith("STATS")][0].split()
        self.assertGreater(int(stats[2]), 0)   # handles
        self.assertGreater(int(stats[4]), 0)   # threads

    def test_plugin_lifecycle_and_empty_enumeration(self):
        run = self.host_ok("enumerate", "", "init", "init", "enumerate", "", "uninit", "uninit",
                           "resolve", "10.231.1.250", "resolve", "010.231.001.250")
        self.assertEqual([(r.op, r.code) for r in run.results],
                         [("enumerate", 0), ("init", 0), ("init", 0), ("enumerate", 0), ("uninit", 0),
                          ("uninit", 0), ("resolve", 0), ("resolve", 0)])
        for r in run.of("enumerate"):
            self.assertEqual((r.needed, r.records), (0, []))
        first, second = run.of("resolve")
        self.assertEqual((first.texts, first.needed), (["10.231.1.250"], 13))
        self.assertEqual(len(second.texts), 1)
        self.assertEqual(second.needed, len(second.texts[0]) + 1)

    def test_name_that_does_not_resolve_gives_the_empty_text(self):
        # The host namespace has no route to any name server, so the look-up fails at once and
        # nothing leaves the lab.
        run = self.host_ok("resolve", "no-such-adapter.invalid")
        result = run.of("resolve")[0]
        self.assertEqual((result.code, result.needed, result.texts), (0, 1, [""]), run.describe())
