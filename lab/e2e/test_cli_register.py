"""cvnt.exe register, under Wine in the lab host namespace.

register --show and --clear read and remove the search that register stored, under the
company key that follows the plug-in's file name. Skipped when cvnt.exe is not built
($CVNT_CLI).
"""

import os

from labkit import LabTestCase


class CliRegisterTests(LabTestCase):

    def setUp(self):
        self.require_cli()
        self.use_standard_fleet()

    def test_register_show_and_clear_the_stored_search(self):
        status, out, err, run = self.cvnt("register", "--remote", "10.20.0.0/16", "--remote", "192.168.7.15")
        # Without the service's client library beside the plug-in the search is still stored (126).
        self.assertIn(status, (0, 1), run)
        status, out, err, run = self.cvnt("register", "--show")
        self.assertEqual(status, 0, run)
        key = r"HKEY_LOCAL_MACHINE\Software\Corvane Tools\Pcm\Shared\Nlt3\Settings\Ncf (value Search)"
        self.assertEqual(out.replace("\r\n", "\n"),
                         f"The service's stored search, {key}:\n<LocalSubnets>1</LocalSubnets>"
                         "<RemoteSubnets>10.20.0.0:255.255.0.0;192.168.7.15:255.255.255.255;</RemoteSubnets>\n", run)
        status, out, err, run = self.cvnt("register", "--clear")
        self.assertEqual((status, err), (0, ""), run)
        self.assertIn("Removed the service's stored search", out, run)
        status, out, err, run = self.cvnt("register", "--show")
        self.assertEqual((status, out.replace("\r\n", "\n")),
                         (0, f"No search is stored for the service: {key} does not exist.\n"), run)
        status, out, err, run = self.cvnt("register", "--clear")
        self.assertEqual(status, 0, run)
        self.assertIn("nothing to remove", out, run)

    def test_the_key_follows_the_plug_ins_file_name(self):
        # The same plug-in under another brand's file name keeps its search under that brand's
        # company key; cvnt finds it there and not under the other.
        other = os.path.join(self.lab.dir, f"{os.getpid()}-brand", "bqntncf.dll")
        os.makedirs(os.path.dirname(other), exist_ok=True)
        with open(self.lab.dll, "rb") as source, open(other, "wb") as copy:
            copy.write(source.read())
        self.addCleanup(os.remove, other)

        def cvnt_with(dll, *args):
            status, out, err, run = self.cvnt(*args, dll=dll)
            return status, out.replace("\r\n", "\n"), run

        cvnt_with(self.lab.dll, "register", "--clear")
        status, out, run = cvnt_with(other, "register", "--remote", "10.30.0.0/16")
        self.assertIn(status, (0, 1), run)
        status, out, run = cvnt_with(other, "register", "--show")
        self.assertEqual(status, 0, run)
        self.assertIn(r"HKEY_LOCAL_MACHINE\Software\Belquist Imaging\Pcm\Shared\Nlt3\Settings\Ncf (value Search):"
                      "\n<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.30.0.0:255.255.0.0;</RemoteSubnets>\n", out, run)
        status, out, run = cvnt_with(self.lab.dll, "register", "--show")
        self.assertEqual(status, 0, run)
        self.assertIn("No search is stored", out, run)
        status, out, run = cvnt_with(other, "register", "--clear")
        self.assertEqual(status, 0, run)
