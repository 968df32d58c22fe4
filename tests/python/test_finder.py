"""The Python binding against camsim cameras on a virtual LAN: a search with
each camera's adapter, a settings change read back, a wrong password, and a
camera that stays silent."""
import time

import pytest

import qvffinder
from conftest import camera

PASSWORD = "py-Secret-42"


def test_search_lists_every_camera_with_its_adapter(lan):
    lan.start_cameras([camera("00:11:22:33:66:01", "Door", "192.0.2.101"),
                       camera("00:11:22:33:66:02", "Yard", "192.0.2.102", webPort=8080)])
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
        # A search through an adapter the host does not have finds nothing.
        assert finder.search(adapter="eth9") == []
        assert finder.cameras() == []
        assert len(finder.search(adapters=["eth9", "eth0"])) == 2
        # The camera host answers for its own address, 192.0.2.11.
        holders = finder.cameras()[0].check_addresses(
            addresses=["192.0.2.101", "192.0.2.11", "192.0.2.200"])
        assert holders == [qvffinder.AddressHolder.CAMERA, qvffinder.AddressHolder.HOST,
                           qvffinder.AddressHolder.FREE]
        # The library's lines, taken by a handler instead of standard output.
        lines = []
        qvffinder.set_log_handler(lines.append)
        try:
            assert len(finder.search(default_route_only=True)) == 2
        finally:
            qvffinder.set_log_handler(None)
        assert [line for line in lines if line.startswith("Real binding addr and port: 0.0.0.0, ")]


def test_a_settings_change_is_read_back(lan):
    lan.start_cameras([camera("00:11:22:33:66:03", "Old name", "192.0.2.103",
                              user="admin", password=PASSWORD, resultValue=7)])
    with qvffinder.Finder() as finder:
        (cam,) = finder.search()
        cam.set_credentials(user="admin", password=PASSWORD)
        cam.verify_credentials()
        result = cam.set_info(name="New name", web_port=8081, no_wait=True)
        assert result == qvffinder.CommandResult(failure_code=0, result_value=7, wait_ms=0)
        assert cam.name == "Old name"  # as listed until read again
        assert (cam.refresh().name, cam.web_port, cam.ip_address) == (
            "New name", 8081, "192.0.2.103")
        cam.set_clock(clock_text2="kept by the camera", no_wait=True)
        assert cam.clock().clock_text2 == "kept by the camera"
        # A new search lists the camera as it is now; the old object still
        # names it by its hardware address.
        (again,) = finder.search()
        assert again.name == "New name"
        cam.set_credentials(user="admin", password=PASSWORD)
        assert cam.network().ip_address == "192.0.2.103"


def test_a_wrong_password_raises_with_the_librarys_text(lan):
    lan.start_cameras([camera("00:11:22:33:66:04", "Guarded", "192.0.2.104",
                              user="admin", password=PASSWORD)])
    with qvffinder.Finder() as finder:
        (cam,) = finder.search()
        cam.set_credentials(user="admin", password="not-" + PASSWORD)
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
        cam.set_credentials(user="admin", password=PASSWORD)
        wireless = cam.wireless()
        for shown in (repr(cam), repr(finder), repr(refused.value), repr(failed.value),
                      str(refused.value), repr(wireless), repr(cam.simple_wireless())):
            assert PASSWORD not in shown
            assert "key" not in shown and "passphrase" not in shown


def test_a_silent_camera_fails_after_its_retries(lan):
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
