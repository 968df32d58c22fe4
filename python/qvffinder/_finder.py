"""The finder: a library handle, its searches and the cameras they found."""
import ctypes
import socket
from typing import Any, Callable, List, Optional, Sequence

from . import _records as records
from ._camera import Camera
from ._errors import check
from ._library import SearchProgress, library
from ._values import Adapter, mac_text


class Finder:
    """A finder handle of the library, as a context manager:

        with qvffinder.Finder() as finder:
            for camera in finder.search():
                print(camera.name, camera.ip_address, camera.adapter.name)

    One thread at a time may use it, as the library says of its handles."""

    def __init__(self) -> None:
        # Kept here: at interpreter exit the module's names may be gone
        # before the finder.
        self._destroy = library().QVFDestroyFinder
        self._handle: Optional[int] = library().QVFCreateFinder()
        if not self._handle:
            raise MemoryError("QVFCreateFinder: no finder")

    def __enter__(self) -> "Finder":
        return self

    def __exit__(self, *exception: Any) -> None:
        self.close()

    def __del__(self) -> None:
        self.close()

    def __repr__(self) -> str:
        return "Finder(%s)" % ("open" if getattr(self, "_handle", None) else "closed")

    def close(self) -> None:
        """Releases the handle and its cameras; the cameras' methods then
        raise ValueError."""
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            self._destroy(handle)

    def search(self, *, adapter: Optional[str] = None, adapters: Optional[Sequence[str]] = None,
               default_route_only: bool = False,
               progress: Optional[Callable[[int, int], None]] = None) -> List[Camera]:
        """Searches for cameras and returns them as Camera objects; an empty
        list when none answered. By default every adapter of the host is
        searched; `adapter` names one (such as "eth1"), `adapters` several,
        and `default_route_only` searches as QVFFinderSearch does. A name
        the host has no adapter for raises ValueError before anything is
        sent. Takes 3 seconds or more (see qvffinder-search(3)).

        progress(cameras_listed, request), if given, is called on this
        thread as each discovery request goes out and as each camera is
        listed: the cameras so far, and the request the search is on (1,
        then 2 to 4 when it asks again after lost answers). It must not use
        the finder; an exception it raises ends no search, and is raised
        once the search is done. Afterwards `lost_answers` says what the
        search lost."""
        lib, handle = library(), self._live_handle()
        if adapter is not None and adapters is not None:
            raise TypeError("search: give adapter or adapters, not both")
        if adapter is not None:
            _check_adapters([adapter])
        elif adapters is not None:
            _check_adapters(adapters)
        if progress is None:
            code = self._search(handle, adapter, adapters, default_route_only)
        else:
            code = self._search_telling(progress, handle, adapter, adapters, default_route_only)
        if code == -1:
            return []
        check("search", code)
        return self.cameras()

    @property
    def lost_answers(self) -> int:
        """Answers the last search lost: datagrams the system dropped because
        the search's receive buffers were full. After the adapter searches
        asked again (up to 3 times, with more buffer), what the last request
        still lost; cameras among them may be missing from the list. 0
        before a search. See QVFGetSearchLostAnswers in qvffinder-search(3)."""
        lost = ctypes.c_uint()
        check("QVFGetSearchLostAnswers",
              library().QVFGetSearchLostAnswers(self._live_handle(), ctypes.byref(lost)))
        return lost.value

    def _search_telling(self, progress: Callable[[int, int], None], handle: int,
                        adapter: Optional[str], adapters: Optional[Sequence[str]],
                        default_route_only: bool) -> int:
        raised: List[BaseException] = []

        def report(listed: int, request: int, _user_data: Optional[int]) -> None:
            if not raised:
                try:
                    progress(listed, request)
                except BaseException as error:  # raised again after the search
                    raised.append(error)

        lib = library()
        # Kept alive here for as long as the library may call it.
        callback = SearchProgress(report)
        check("QVFSetSearchProgress", lib.QVFSetSearchProgress(handle, callback, None))
        try:
            code = self._search(handle, adapter, adapters, default_route_only)
        finally:
            lib.QVFSetSearchProgress(handle, SearchProgress(0), None)  # null: no more calls
        if raised:
            raise raised[0]
        return code

    @staticmethod
    def _search(handle: int, adapter: Optional[str], adapters: Optional[Sequence[str]],
                default_route_only: bool) -> int:
        lib = library()
        if adapter is not None:
            code: int = lib.QVFFinderSearchAdapter(handle, adapter.encode())
        elif adapters is not None:
            names = (ctypes.c_char_p * len(adapters))(*(name.encode() for name in adapters))
            code = lib.QVFFinderSearchAdapterList(handle, names, len(adapters))
        elif default_route_only:
            code = lib.QVFFinderSearch(handle, 0)
        else:
            code = lib.QVFFinderSearchAdapters(handle)
        return code

    def cameras(self) -> List[Camera]:
        """The cameras of the last search, without asking the network."""
        handle = self._live_handle()
        cameras = []
        for index in range(library().QVFGetCameraNum(handle)):
            mac = records.MacAddr()
            check("QVFGetCameraMAC", library().QVFGetCameraMAC(handle, index, ctypes.byref(mac)))
            cameras.append(Camera(self, mac_text(mac)))
        return cameras

    def adapters(self) -> List[Adapter]:
        """The host's adapters as the last search read them, and how it used each."""
        handle = self._live_handle()
        adapters = []
        for index in range(library().QVFGetAdapterNum(handle)):
            info = records.AdapterInfo()
            check("QVFGetAdapterInfo", library().QVFGetAdapterInfo(handle, index, ctypes.byref(info)))
            adapters.append(Adapter.from_record(info))
        return adapters

    def _live_handle(self) -> int:
        if not self._handle:
            raise ValueError("finder is closed")
        return self._handle


def _check_adapters(names: Sequence[str]) -> None:
    """A name the host has no adapter for is a mistake, not an empty network."""
    if len(names) == 0:
        raise ValueError("search: adapters names no adapter")
    present = sorted(name for _, name in socket.if_nameindex())
    missing = [name for name in names if name not in present]
    if missing:
        raise ValueError("no adapter %s on this host; it has %s" % (
            ", ".join(repr(name) for name in missing), ", ".join(present)))
