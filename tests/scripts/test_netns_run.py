"""Checks of scripts/netns-run, run by CTest inside it.

Inside the namespace only lo, veth0 and veth1 exist, and a broadcast to 255.255.255.255 sent from
veth0 reaches a listener on this machine. The script refuses to run a command in a namespace that
it did not just create.
"""
import os
import socket
import subprocess
import sys
import tempfile
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
NETNS_RUN = os.path.join(ROOT, "scripts", "netns-run")


def interfaces():
    return sorted(name for _, name in socket.if_nameindex())


class NetnsRunTest(unittest.TestCase):
    def setUp(self):
        if interfaces() != ["lo", "veth0", "veth1"]:
            self.skipTest("not inside scripts/netns-run: interfaces %s" % interfaces())

    def test_broadcast_reaches_local_listener(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        listener.bind(("0.0.0.0", 0))
        listener.settimeout(60)
        port = listener.getsockname()[1]
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sender.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        sender.bind(("192.168.0.1", 0))
        sender.sendto(b"probe", ("255.255.255.255", port))
        data, (address, _) = listener.recvfrom(64)
        self.assertEqual(data, b"probe")
        self.assertEqual(address, "192.168.0.1")

    def test_refuses_a_namespace_it_did_not_create(self):
        with tempfile.TemporaryDirectory() as tmp:
            marker = os.path.join(tmp, "ran")
            env = dict(os.environ, TESS_NETNS_CHILD="1")
            result = subprocess.run([NETNS_RUN, "touch", marker], env=env, capture_output=True)
            self.assertEqual(result.returncode, 3, result.stderr)
            self.assertFalse(os.path.exists(marker))

    def test_nested_run_gets_a_fresh_sandbox(self):
        result = subprocess.run([NETNS_RUN, "/usr/bin/python3", "-c",
                                 "import socket; print(sorted(n for _, n in socket.if_nameindex()))"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), "['lo', 'veth0', 'veth1']")

    def test_nested_sandboxes_do_not_hear_each_other(self):
        # Network tests run side by side, each in a sandbox of its own, on the same fixed ports.
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        probe.bind(("0.0.0.0", 0))
        port = probe.getsockname()[1]
        probe.close()
        listen = ("import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); "
                  "s.bind(('0.0.0.0', %d)); s.settimeout(1.5); print('ready', flush=True)\n"
                  "try: print(s.recvfrom(64)[0].decode())\nexcept socket.timeout: print('silence')" % port)
        nested = subprocess.Popen([NETNS_RUN, "/usr/bin/python3", "-c", listen], stdout=subprocess.PIPE, text=True)
        self.assertEqual(nested.stdout.readline().strip(), "ready")
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sender.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        sender.bind(("192.168.0.1", 0))
        for target in ("255.255.255.255", "192.168.0.255", "192.168.0.1", "127.0.0.1"):
            sender.sendto(b"heard", (target, port))
        self.assertEqual(nested.communicate(timeout=120)[0].strip(), "silence")
        self.assertEqual(nested.returncode, 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
