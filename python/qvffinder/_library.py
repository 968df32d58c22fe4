"""The installed libqvffinder, loaded with ctypes, the prototype of every
function it exports, and where its diagnostic lines go."""
import ctypes
import logging
import os
from typing import Any, Callable, Dict, List, Optional, Tuple

from . import _records as r

_c = ctypes
_int_p = _c.POINTER(_c.c_int)
_u32_p = _c.POINTER(_c.c_uint32)
_short_p = _c.POINTER(_c.c_short)
_settings_p = _c.POINTER(r.CamSettings)
_result_p = _c.POINTER(r.FinderResult)
_handle = _c.c_void_p

# void (*)(const char* line, void* userData)
LogHandler = _c.CFUNCTYPE(None, _c.c_char_p, _c.c_void_p)
# void (*)(int camerasListed, int request, void* userData)
SearchProgress = _c.CFUNCTYPE(None, _c.c_int, _c.c_int, _c.c_void_p)

# name: (result type, argument types)
_PROTOTYPES: Dict[str, Tuple[Any, List[Any]]] = {
    "QVFCreateFinder": (_handle, []),
    "QVFDestroyFinder": (None, [_handle]),
    "QVFFinderSearch": (_c.c_int, [_handle, _c.c_int]),
    "QVFFinderSearchAdapters": (_c.c_int, [_handle]),
    "QVFFinderSearchAdapter": (_c.c_int, [_handle, _c.c_char_p]),
    "QVFFinderSearchAdapterList": (_c.c_int, [_handle, _c.POINTER(_c.c_char_p), _c.c_int]),
    "QVFGetSearchLostAnswers": (_c.c_int, [_handle, _c.POINTER(_c.c_uint)]),
    "QVFSetSearchProgress": (_c.c_int, [_handle, SearchProgress, _c.c_void_p]),
    "QVFGetAdapterNum": (_c.c_int, [_handle]),
    "QVFGetAdapterInfo": (_c.c_int, [_handle, _c.c_int, _c.POINTER(r.AdapterInfo)]),
    "QVFGetCameraNum": (_c.c_int, [_handle]),
    "QVFGetCameraInfo": (_c.c_int, [_handle, _c.c_int, _settings_p, _u32_p]),
    "QVFGetCameraInfoL": (_c.c_int, [_handle, _c.c_int, _settings_p, _u32_p]),
    "QVFGetCameraMAC": (_c.c_int, [_handle, _c.c_int, _c.POINTER(r.MacAddr)]),
    "QVFFindCameraIdxByMAC": (_c.c_int, [_handle, _c.POINTER(r.MacAddr)]),
    "QVFGetCameraAdapter": (_c.c_int, [_handle, _c.c_int, _c.POINTER(r.AdapterInfo)]),
    "QVFSetFinderCamAuth": (_c.c_int, [_handle, _c.c_int, _c.c_char_p, _c.c_char_p]),
    "QVFGetLANDAPOptionCmd": (_c.c_int, [_handle, _c.c_int, _c.POINTER(_c.c_ushort), _int_p]),
    "QVFSetCameraInfo": (_c.c_int, [_handle, _c.c_int, _settings_p, _c.c_uint32, _result_p, _c.c_int]),
    "QVFGetCameraNetwork": (_c.c_int, [_handle, _c.c_int, _c.POINTER(r.CamNetwork)]),
    "QVFChangeAdminPassword": (_c.c_int, [_handle, _c.c_int, _c.c_char_p, _c.c_char_p, _result_p, _c.c_int]),
    "QVFFinderVerifyAuth": (_c.c_int, [_handle, _c.c_int]),
    "QVFCommitSettings": (_c.c_int, [_handle, _c.c_int, _result_p, _c.c_int]),
    "QVFResetCamera": (_c.c_int, [_handle, _c.c_int, _result_p, _c.c_int]),
    "QVFFactoryResetCamera": (_c.c_int, [_handle, _c.c_int, _result_p, _c.c_int]),
    "QVFGetAdvNetwork": (_c.c_int, [_handle, _c.c_int, _settings_p, _u32_p]),
    "QVFSetAdvNetwork": (_c.c_int, [_handle, _c.c_int, _settings_p, _c.c_uint32, _result_p, _c.c_int]),
    "QVFGetDDNSProvidersCount": (_c.c_int, [_handle, _c.c_int, _int_p]),
    "QVFGetDDNSProviderList": (_c.c_int, [_handle, _c.c_int, _c.c_int, _c.c_char_p, _c.c_int]),
    "QVFGetCameraDatetime": (_c.c_int, [_handle, _c.c_int, _settings_p, _u32_p]),
    "QVFSetCameraDatetime": (_c.c_int, [_handle, _c.c_int, _settings_p, _c.c_uint32, _result_p, _c.c_int]),
    "QVFGetWireless": (_c.c_int, [_handle, _c.c_int, _settings_p, _u32_p]),
    "QVFSetWireless": (_c.c_int, [_handle, _c.c_int, _settings_p, _c.c_uint32, _result_p, _c.c_int]),
    "QVFGetSimpleWireless": (_c.c_int, [_handle, _c.c_int, _settings_p, _u32_p]),
    "QVFSetSimpleWireless": (_c.c_int, [_handle, _c.c_int, _settings_p, _c.c_uint32, _result_p, _c.c_int]),
    "QVFGetWirelessCapability": (_c.c_int, [_handle, _c.c_int, _settings_p, _u32_p]),
    "QVFInitWirelessSiteSurvey": (_c.c_int, [_handle, _c.c_int, _result_p, _c.c_int]),
    "QVFGetWirelessSiteSurInfo": (_c.c_int, [_handle, _c.c_int, _c.POINTER(r.SiteSurInfo), _int_p]),
    "QVFGetWirelessAssociatedStatus": (_c.c_int, [_handle, _c.c_int, _c.POINTER(r.AssociatedStatus), _u32_p]),
    "QVFQueryNetworkStatus": (_c.c_int, [_handle, _c.c_int, _c.POINTER(r.NetworkStatus)]),
    "QVFQueryTilvoURL": (_c.c_int, [_handle, _c.c_int, _c.c_char_p, _short_p]),
    "QVFGetTilvoEnabled": (_c.c_int, [_handle, _c.c_int, _int_p]),
    "QVFTilvoQueryProcState": (_c.c_int, [_handle, _c.c_int, _int_p, _int_p, _int_p]),
    "QVFEnableTilvo": (_c.c_int, [_handle, _c.c_int, _c.c_int, _result_p, _c.c_int]),
    "QVFDHCPDiscover": (_c.c_int, [_handle, _c.c_int, _c.c_char_p, _short_p]),
    "QVFGetFreeIP": (_c.c_int, [_handle, _c.c_int, _c.c_char_p, _short_p]),
    "QVFCheckAddress": (_c.c_int, [_handle, _c.c_int, _c.c_char_p, _int_p]),
    "QVFCheckAddresses": (_c.c_int, [_handle, _c.c_int, _c.POINTER(_c.c_char_p), _c.c_int, _int_p]),
    "QVFSetLogHandler": (None, [LogHandler, _c.c_void_p]),
    "QVFGetVersion": (_c.c_char_p, []),
    "QVFResultText": (_c.c_char_p, [_c.c_int]),
}

_library: Optional[ctypes.CDLL] = None

log = logging.getLogger("qvffinder")


def _to_logging(line: bytes, _user_data: Optional[int]) -> None:
    log.debug("%s", line.decode("utf-8", "backslashreplace"))


# The package's own handler, and the one a caller chose; both kept alive
# here for as long as the library may call them.
_LOGGING_HANDLER = LogHandler(_to_logging)
_chosen_handler: Optional[Any] = None


def library() -> ctypes.CDLL:
    """The library with its prototypes: QVFFINDER_LIBRARY names its file,
    else the system's loader finds it by its soname. Its lines go to the
    logger "qvffinder" at level DEBUG from the moment it is loaded, which
    is before its first call."""
    global _library
    if _library is None:
        loaded = ctypes.CDLL(os.environ.get("QVFFINDER_LIBRARY") or "libqvffinder.so.1")
        for name, (result, arguments) in _PROTOTYPES.items():
            function = getattr(loaded, name)
            function.restype = result
            function.argtypes = arguments
        loaded.QVFSetLogHandler(_chosen_handler or _LOGGING_HANDLER, None)
        _library = loaded
    return _library


def set_log_handler(handler: Optional[Callable[[str], None]]) -> None:
    """Sends the library's lines to handler(line) instead of the logger;
    None sends them to the logger "qvffinder" again. Holds for the process."""
    global _chosen_handler
    if handler is None:
        _chosen_handler = None
    else:
        chosen = handler

        def call(line: bytes, _user_data: Optional[int]) -> None:
            chosen(line.decode("utf-8", "backslashreplace"))
        _chosen_handler = LogHandler(call)
    library().QVFSetLogHandler(_chosen_handler or _LOGGING_HANDLER, None)
