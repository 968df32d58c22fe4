"""A virtual LAN for each test (the project's vlan/vlan, with a name of its
own), camsim on its camera host, and the test's thread in its finder host,
where the library's sockets and adapters then are. The LAN is removed when
the test ends, and by a watchdog when this process dies first."""
import ctypes
import json
import os
import subprocess
import tempfile
import time
import uuid

import pytest

VLAN = os.environ["QVF_VLAN"]
CAMSIM = os.environ["QVF_CAMSIM"]
CLONE_NEWNET = 0x40000000
_libc = ctypes.CDLL(None, use_errno=True)


def _enter(namespace_path):
    fd = os.open(namespace_path, os.O_RDONLY)
    try:
        if _libc.setns(fd, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns " + namespace_path)
    finally:
        os.close(fd)


class Lan:
    def __init__(self, work):
        self.name = "py%d-%s" % (os.getpid() % 100000, uuid.uuid4().hex[:6])
        self.work = work
        self.camsims = []
        # Runs `vlan down` once its input closes: when the test is done, or
        # when this process ends however it ends.
        self.watchdog = subprocess.Popen(
            ["sh", "-c", 'read _ignored; exec "$0" down "$1" >/dev/null 2>&1', VLAN, self.name],
            stdin=subprocess.PIPE, start_new_session=True)
        subprocess.run([VLAN, "up", self.name, "--hosts", "1"], check=True)
        self.home = os.open("/proc/thread-self/ns/net", os.O_RDONLY)

    def start_cameras(self, cameras, host=1):
        """Starts camsim on camera host `host` with these cameras; returns once it listens."""
        config = os.path.join(self.work, "cameras%d.json" % host)
        ready = os.path.join(self.work, "ready%d" % host)
        with open(config, "w") as f:
            json.dump({"cameras": cameras}, f)
        log = open(os.path.join(self.work, "camsim%d.log" % host), "w")
        camsim = subprocess.Popen([VLAN, "exec", self.name, "c%d" % host, "--", CAMSIM,
                                   "--config", config, "--ready-file", ready],
                                  stdout=log, stderr=subprocess.STDOUT)
        self.camsims.append(camsim)
        deadline = time.monotonic() + 10
        while not os.path.exists(ready):
            assert camsim.poll() is None, "camsim ended before it was ready"
            assert time.monotonic() < deadline, "camsim not ready within 10 s"
            time.sleep(0.05)

    def enter_finder(self):
        _enter("/run/netns/%s-f" % self.name)

    def remove(self):
        if _libc.setns(self.home, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns back")
        os.close(self.home)
        for camsim in self.camsims:
            camsim.terminate()
            camsim.wait()
        self.watchdog.stdin.close()
        self.watchdog.wait()


@pytest.fixture
def lan():
    with tempfile.TemporaryDirectory() as work:
        made = Lan(work)
        try:
            made.enter_finder()
            yield made
        finally:
            made.remove()


def camera(mac, name, ip, **fields):
    """A camera as camsim's configuration has it."""
    entry = {"mac": mac, "name": name, "ip": ip, "model": "QV-100", "mask": "255.255.255.0",
             "gateway": "192.0.2.1", "dns1": "192.0.2.53", "dns2": "0.0.0.0"}
    entry.update(fields)
    return entry
