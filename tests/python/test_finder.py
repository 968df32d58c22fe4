"""The Python binding against camsim cameras on a virtual LAN: a search with
each camera's adapter, a settings change read back, a wrong password, the
README's example, a camera that moved to another network, a search's
progress and the answers it lost, and a camera that stays silent."""
import json
import logging
import os
import re
import subprocess
import sys
import time
from pathlib import Path
from typing import List, Tuple

import pytest

import qvffinder
from conftest import Lan, camera

PASSWORD = "py-Secret-42"
README = Path(__file__).resolve().parents[2] / "README.md"


def test_search_lists_every_camera_with_its_adapter(
        lan: Lan, caplog: pytest.LogCaptureFixture, capfd: pytest.CaptureFixture[str]) -> None:
    lan.start_cameras([camera("00:11:22:33:66:01", "Door", "192.0.2.101"),
                       camera("00:11:22:33:66:02", "Yard", "192.0.2.102", webPort=8080)])
    caplog.set_level(logging.DEBUG, logger="qvffinder")
    with qvffinder.Finder() as finder:
        cameras = sorted(finder.search(), key=lambda c: c.mac)
        assert [(c.mac, c.name, c.ip_address, c.web_port) for c in cameras] == [
            ("00:11:22:33:66:01", "Door", "192.0.2.101", 80),
            ("00:11:22:33:66:02", "Yard", "192.0.2.102", 8080)]
        door = cameras[0]
        assert (door.model, door.subnet_mask, door.gateway, door.dhcp) == (
            "QV-100", "255.255.255.0", "192.0.2.1", False)
        assert (door.adapter.name, door.adapter.ip_address) == ("eth0", "192.0.2.1")
        assert [(a.name, a.searched) for a in finder.adapters() if a.name == "eth0"] == [
            ("eth0", qvffinder.AdapterUse.SEARCHED)]
        assert "Door" in repr(door) and "192.0.2.101" in repr(door)
        # The library's lines go to the logger "qvffinder", none among the
        # program's own output.
        assert [r for r in caplog.records if r.name == "qvffinder" and r.levelno == logging.DEBUG
                and r.getMessage().startswith("Real binding addr and port: ")]
        assert "Real binding addr" not in capfd.readouterr().out

        # A typo in an adapter's name is told at once, with the names there are.
        start = time.monotonic()
        for named in ({"adapter": "eht0"}, {"adapters": ["eth0", "eht0"]}):
            with pytest.raises(ValueError) as wrong:
                finder.search(**named)  # type: ignore[arg-type]
            assert str(wrong.value) == "no adapter 'eht0' on this host; it has eth0, lo"
        assert time.monotonic() - start < 1
        assert len(finder.cameras()) == 2  # the last search's list stands
        assert len(finder.search(adapters=["eth0"])) == 2

        # The camera host answers for its own address, 192.0.2.11.
        holders = finder.cameras()[0].check_addresses(
            addresses=["192.0.2.101", "192.0.2.11", "192.0.2.200"])
        assert holders == [qvffinder.AddressHolder.CAMERA, qvffinder.AddressHolder.HOST,
                           qvffinder.AddressHolder.FREE]
        # The lines taken by a handler instead, then by the logger again.
        lines: list[str] = []
        qvffinder.set_log_handler(lines.append)
        try:
            assert len(finder.search(default_route_only=True)) == 2
        finally:
            qvffinder.set_log_handler(None)
        assert [line for line in lines if line.startswith("Real binding addr and port: 0.0.0.0, ")]
        caplog.clear()
        door.refresh()
        assert [r for r in caplog.records if r.getMessage().startswith("Real binding addr")]
        assert "Real binding addr" not in capfd.readouterr().out

    # A closed finder says so, in its cameras' calls as in its own.
    with pytest.raises(ValueError, match="^finder is closed$"):
        door.refresh()
    with pytest.raises(ValueError, match="^finder is closed$"):
        finder.search()
    assert door.adapter.name == "eth0" and "Door" in repr(door)


def test_a_settings_change_is_read_back(lan: Lan) -> None:
    lan.start_cameras([camera("00:11:22:33:66:03", "Old name", "192.0.2.103",
                              user="admin", password=PASSWORD, resultValue=7)])
    with qvffinder.Finder() as finder:
        (cam,) = finder.search()
        cam.use_credentials(user="admin", password=PASSWORD)
        cam.verify_credentials()
        result = cam.set_info(name="New name", web_port=8081, no_wait=True)
        assert result == qvffinder.CommandResult(failure_code=0, result_value=7, wait_ms=0)
        assert cam.name == "Old name"  # as listed until read again
        assert (cam.refresh().name, cam.web_port, cam.ip_address) == (
            "New name", 8081, "192.0.2.103")
        cam.set_clock(clock_text2="kept by the camera", no_wait=True)
        assert cam.clock().clock_text2 == "kept by the camera"
        # A new search lists the camera as it is now; the old object still
        # names it by its hardware address. The earlier name of
        # use_credentials() still works.
        (again,) = finder.search()
        assert again.name == "New name"
        cam.set_credentials(user="admin", password=PASSWORD)
        assert cam.network().ip_address == "192.0.2.103"
        # The camera's own password changed, and then used.
        cam.change_camera_credentials(password="new-" + PASSWORD, no_wait=True)
        cam.use_credentials(user="admin", password="new-" + PASSWORD)
        cam.verify_credentials()
        assert qvffinder.Camera.change_credentials is qvffinder.Camera.change_camera_credentials


def test_a_wrong_password_raises_with_the_librarys_text(lan: Lan) -> None:
    lan.start_cameras([camera("00:11:22:33:66:04", "Guarded", "192.0.2.104",
                              user="admin", password=PASSWORD)])
    with qvffinder.Finder() as finder:
        (cam,) = finder.search()
        cam.use_credentials(user="admin", password="not-" + PASSWORD)
        with pytest.raises(qvffinder.CredentialsRefused) as refused:
            cam.verify_credentials()
        assert (refused.value.code, refused.value.function) == (-2, "QVFFinderVerifyAuth")
        assert refused.value.text == qvffinder.result_text(-2) == "the camera refused the credentials"
        assert str(refused.value) == "QVFFinderVerifyAuth: the camera refused the credentials (-2)"
        # A command the camera refuses: the library's -1, and the camera's words.
        with pytest.raises(qvffinder.Failed) as failed:
            cam.commit(no_wait=True)
        assert failed.value.text == qvffinder.result_text(-1)
        assert failed.value.result == qvffinder.CommandResult(0, 0, 0)
        # Wireless keys stay out of sight too.
        cam.use_credentials(user="admin", password=PASSWORD)
        wireless = cam.wireless()
        for shown in (repr(cam), repr(finder), repr(refused.value), repr(failed.value),
                      str(refused.value), repr(wireless), repr(cam.simple_wireless())):
            assert PASSWORD not in shown
            assert "key" not in shown and "passphrase" not in shown
        # With the camera's adapter down, who holds an address is not known.
        subprocess.run(["ip", "link", "set", "eth0", "down"], check=True)
        assert cam.check_address(address="192.0.2.4") == qvffinder.AddressHolder.UNKNOWN


def _readme_example() -> str:
    """The README's Python example, as it stands there."""
    found = re.search(r"^## Python\n\n```python\n(.*?)^```", README.read_text(), re.M | re.S)
    assert found, "no Python example in README.md"
    return found.group(1)


@pytest.mark.parametrize("password, says", [
    ("not-" + PASSWORD, "the camera refused the user name or password"),
    (PASSWORD, None)])
def test_the_readme_example_tells_a_wrong_password(
        lan: Lan, monkeypatch: pytest.MonkeyPatch, capsys: pytest.CaptureFixture[str],
        password: str, says: str) -> None:
    lan.start_cameras([camera("00:11:22:33:66:06", "Porch", "192.0.2.106",
                              user="admin", password=PASSWORD)])
    monkeypatch.setattr("getpass.getpass", lambda prompt="Password: ": password)
    exec(compile(_readme_example(), "README.md", "exec"), {})
    out = capsys.readouterr().out.splitlines()
    assert out[0] == "Porch 192.0.2.106 00:11:22:33:66:06 eth0"
    assert out[1:] == ([says] if says else [])
    with qvffinder.Finder() as finder:
        (porch,) = finder.search()
        assert porch.name == ("Porch" if says else "Door")


def test_a_camera_that_moved_has_its_new_adapter(two_lans: Lan) -> None:
    moving = {"user": "admin", "password": PASSWORD}
    two_lans.start_cameras([camera("00:11:22:33:66:07", "Mover", "192.0.2.107", **moving)], host=1)
    with qvffinder.Finder() as finder:
        (cam,) = finder.search()
        assert cam.adapter.name == "eth0"
        # The camera is taken to the other network, and found again there.
        two_lans.stop_cameras(host=1)
        two_lans.start_cameras([camera("00:11:22:33:66:07", "Mover", "198.51.100.107",
                                       gateway="198.51.100.1", **moving)], host=2)
        (found,) = finder.search()
        assert (found.mac, found.adapter.name) == (cam.mac, "eth1")
        assert (cam.adapter.name, cam.adapter.ip_address) == ("eth1", "198.51.100.1")
        assert "adapter='eth1'" in repr(cam)
        cam.use_credentials(user="admin", password=PASSWORD)
        assert cam.refresh().ip_address == "198.51.100.107"


def _many_cameras(count: int) -> List[dict[str, object]]:
    return [camera("02:00:00:00:%02x:%02x" % (1 + i // 250, 1 + i % 250), "Cam %d" % i,
                   "198.51.100.%d" % (1 + i % 250)) for i in range(count)]


# A search whose every socket may hold a few answers only, as a host with a
# tiny net.core.rmem_max would give it; each camera listed holds the
# reading back a millisecond, so that the burst always overruns them.
_SEARCH_WITH_SMALL_BUFFERS = """
import json, time, qvffinder
seen = []
def note(listed, request):
    seen.append((listed, request))
    time.sleep(0.001)
with qvffinder.Finder() as finder:
    cameras = finder.search(progress=note)
    print(json.dumps({"cameras": len(cameras), "lost": finder.lost_answers, "progress": seen}))
"""


def test_a_search_tells_its_progress_and_what_it_lost(lan: Lan) -> None:
    count = 300
    lan.start_cameras(_many_cameras(count))
    with qvffinder.Finder() as finder:
        assert finder.lost_answers == 0  # before a search
        seen: List[Tuple[int, int]] = []
        assert len(finder.search(progress=lambda listed, request: seen.append((listed, request)))) == count
        assert seen == [(listed, 1) for listed in range(count + 1)]
        assert finder.lost_answers == 0
        # A progress that fails ends no search: its exception comes after it.
        def fails(listed: int, request: int) -> None:
            if listed == 5:
                raise RuntimeError("progress failed at 5")
        with pytest.raises(RuntimeError, match="progress failed at 5"):
            finder.search(adapter="eth0", progress=fails)
        assert len(finder.cameras()) == count

    env = dict(os.environ, LD_PRELOAD=os.environ["QVF_RECEIVE_BUFFER_CLAMP"])
    shown = json.loads(subprocess.run([sys.executable, "-c", _SEARCH_WITH_SMALL_BUFFERS], env=env,
                                      check=True, capture_output=True, text=True).stdout)
    # It asked again three times, each request told, and still lost some.
    progress = [tuple(step) for step in shown["progress"]]
    assert sorted({request for _, request in progress}) == [1, 2, 3, 4]
    assert progress == sorted(progress)
    assert progress[-1][0] == shown["cameras"] < count
    assert shown["lost"] > 0


def test_a_silent_camera_fails_after_its_retries(lan: Lan) -> None:
    lan.start_cameras([camera("00:11:22:33:66:05", "Mute", "192.0.2.105",
                              faults={"directed": {"silent": True}})])
    with qvffinder.Finder() as finder:
        (cam,) = finder.search()  # the search is answered, nothing after it
        start = time.monotonic()
        with pytest.raises(qvffinder.Failed) as failed:
            cam.supported_commands()
        took = time.monotonic() - start
        assert failed.value.code == -1
        assert failed.value.text == "failed: no such camera, no valid reply, refused, or a bad record"
        assert 15 <= took <= 26  # six requests, each waiting 2 to 5 s
