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
from typing import Any, Dict, Iterator, List, Sequence

import pytest

VLAN = os.environ["QVF_VLAN"]
CAMSIM = os.environ["QVF_CAMSIM"]
CLONE_NEWNET = 0x40000000
_libc = ctypes.CDLL(None, use_errno=True)


def _enter(namespace_path: str) -> None:
    fd = os.open(namespace_path, os.O_RDONLY)
    try:
        if _libc.setns(fd, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns " + namespace_path)
    finally:
        os.close(fd)


class Lan:
    def __init__(self, work: str, up_options: Sequence[str] = ("--hosts", "1")) -> None:
        self.name = "py%d-%s" % (os.getpid() % 100000, uuid.uuid4().hex[:6])
        self.work = work
        self.camsims: Dict[int, "subprocess.Popen[bytes]"] = {}
        # Runs `vlan down` once its input closes: when the test is done, or
        # when this process ends however it ends.
        self.watchdog = subprocess.Popen(
            ["sh", "-c", 'read _ignored; exec "$0" down "$1" >/dev/null 2>&1', VLAN, self.name],
            stdin=subprocess.PIPE, start_new_session=True)
        subprocess.run([VLAN, "up", self.name, *up_options], check=True)
        self.home = os.open("/proc/thread-self/ns/net", os.O_RDONLY)

    def start_cameras(self, cameras: List[Dict[str, Any]], host: int = 1) -> None:
        """Starts camsim on camera host `host` with these cameras; returns once it listens."""
        config = os.path.join(self.work, "cameras%d.json" % host)
        ready = os.path.join(self.work, "ready%d" % host)
        with open(config, "w") as f:
            json.dump({"cameras": cameras}, f)
        log = open(os.path.join(self.work, "camsim%d.log" % host), "w")
        camsim = subprocess.Popen([VLAN, "exec", self.name, "c%d" % host, "--", CAMSIM,
                                   "--config", config, "--ready-file", ready],
                                  stdout=log, stderr=subprocess.STDOUT)
        self.camsims[host] = camsim
        deadline = time.monotonic() + 10
        while not os.path.exists(ready):
            assert camsim.poll() is None, "camsim ended before it was ready"
            assert time.monotonic() < deadline, "camsim not ready within 10 s"
            time.sleep(0.05)

    def stop_cameras(self, host: int = 1) -> None:
        """Ends camsim on camera host `host`: its cameras leave the network."""
        camsim = self.camsims.pop(host)
        camsim.terminate()
        camsim.wait()
        ready = os.path.join(self.work, "ready%d" % host)
        if os.path.exists(ready):
            os.remove(ready)

    def enter_finder(self) -> None:
        _enter("/run/netns/%s-f" % self.name)

    def remove(self) -> None:
        if _libc.setns(self.home, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns back")
        os.close(self.home)
        for host in list(self.camsims):
            self.stop_cameras(host)
        assert self.watchdog.stdin is not None
        self.watchdog.stdin.close()
        self.watchdog.wait()


def _lan(up_options: Sequence[str]) -> Iterator[Lan]:
    with tempfile.TemporaryDirectory() as work:
        made = Lan(work, up_options)
        try:
            made.enter_finder()
            yield made
        finally:
            made.remove()


@pytest.fixture
def lan() -> Iterator[Lan]:
    """A LAN of the finder host (eth0, 192.0.2.1) and one camera host."""
    yield from _lan(["--hosts", "1"])


@pytest.fixture
def two_lans() -> Iterator[Lan]:
    """The finder host on two LANs: eth0 on 192.0.2.0/24 with camera host 1,
    eth1 on 198.51.100.0/24 with camera host 2."""
    yield from _lan(["--lan", "192.0.2:1", "--lan", "198.51.100:1"])


def camera(mac: str, name: str, ip: str, **fields: Any) -> Dict[str, Any]:
    """A camera as camsim's configuration has it."""
    entry = {"mac": mac, "name": name, "ip": ip, "model": "QV-100", "mask": "255.255.255.0",
             "gateway": "192.0.2.1", "dns1": "192.0.2.53", "dns2": "0.0.0.0"}
    entry.update(fields)
    return entry
