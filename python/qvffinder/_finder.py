"""The finder: a library handle, its searches and the cameras they found."""
import ctypes

from . import _records as records
from ._camera import Camera
from ._errors import Failed, check
from ._library import library
from ._values import Adapter, mac_text


class Finder:
    """A finder handle of the library, as a context manager:

        with qvffinder.Finder() as finder:
            for camera in finder.search():
                print(camera.name, camera.ip_address, camera.adapter.name)

    One thread at a time may use it, as the library says of its handles."""

    def __init__(self):
        # Kept here: at interpreter exit the module's names may be gone
        # before the finder.
        self._destroy = library().QVFDestroyFinder
        self._handle = library().QVFCreateFinder()
        if not self._handle:
            raise MemoryError("QVFCreateFinder: no finder")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        self.close()

    def close(self):
        """Releases the handle and its cameras; the cameras' methods then fail."""
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            self._destroy(handle)

    def search(self, *, adapter=None, adapters=None, default_route_only=False):
        """Searches for cameras and returns them as Camera objects; an empty
        list when none answered. By default every adapter of the host is
        searched; `adapter` names one (such as "eth1"), `adapters` several,
        and `default_route_only` searches as QVFFinderSearch does. Takes 3
        seconds or more (see qvffinder-search(3))."""
        lib, handle = library(), self._live_handle()
        if adapter is not None:
            code = lib.QVFFinderSearchAdapter(handle, adapter.encode())
        elif adapters is not None:
            names = (ctypes.c_char_p * len(adapters))(*(name.encode() for name in adapters))
            code = lib.QVFFinderSearchAdapterList(handle, names, len(adapters))
        elif default_route_only:
            code = lib.QVFFinderSearch(handle, 0)
        else:
            code = lib.QVFFinderSearchAdapters(handle)
        if code == -1:
            return []
        check("search", code)
        return self.cameras()

    def cameras(self):
        """The cameras of the last search, without asking the network."""
        handle = self._live_handle()
        cameras = []
        for index in range(library().QVFGetCameraNum(handle)):
            mac = records.MacAddr()
            check("QVFGetCameraMAC", library().QVFGetCameraMAC(handle, index, ctypes.byref(mac)))
            cameras.append(Camera(self, mac_text(mac)))
        return cameras

    def adapters(self):
        """The host's adapters as the last search read them, and how it used each."""
        handle = self._live_handle()
        adapters = []
        for index in range(library().QVFGetAdapterNum(handle)):
            info = records.AdapterInfo()
            check("QVFGetAdapterInfo", library().QVFGetAdapterInfo(handle, index, ctypes.byref(info)))
            adapters.append(Adapter.from_record(info))
        return adapters

    def _live_handle(self):
        if not self._handle:
            raise Failed("finder", -1)
        return self._handle
