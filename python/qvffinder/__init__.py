"""Finds LANDAP network cameras and reads and changes their settings, over
the installed libqvffinder (see qvffinder(3)).

    import qvffinder

    with qvffinder.Finder() as finder:
        for camera in finder.search():
            camera.set_credentials(user="admin", password="...")
            camera.set_info(name="Door")

Every library call that does not succeed raises a QVFError (one subclass
per result code) carrying the library's sentence for its code."""
from ._camera import Camera
from ._errors import (CredentialsLocked, CredentialsRefused, Failed, MissingArgument,
                      NothingToReport, QVFError, TooSmall, result_text)
from ._finder import Finder
from ._library import LogHandler, library
from ._values import (AdapterUse, AddressHolder, Adapter, AdvancedNetwork, Association, Clock,
                      CommandResult, Network, NetworkStatus, SimpleWireless, Station, Wireless,
                      WirelessCapability)

__all__ = [
    "Adapter", "AdapterUse", "AddressHolder", "AdvancedNetwork", "Association", "Camera",
    "Clock", "CommandResult", "CredentialsLocked", "CredentialsRefused", "Failed", "Finder",
    "MissingArgument", "Network", "NetworkStatus", "NothingToReport", "QVFError",
    "SimpleWireless", "Station", "TooSmall", "Wireless", "WirelessCapability",
    "library_version", "result_text", "set_log_handler",
]

_log_handler = None  # kept while the library may call it


def library_version():
    """The version of the library loaded, such as "1.1.0"."""
    return library().QVFGetVersion().decode()


def set_log_handler(handler):
    """Sends the library's diagnostic lines to handler(line) instead of
    standard output; None restores the default. Holds for the process."""
    global _log_handler
    if handler is None:
        _log_handler = None
        library().QVFSetLogHandler(LogHandler(), None)
        return
    _log_handler = LogHandler(lambda line, _: handler(line.decode("utf-8", "backslashreplace")))
    library().QVFSetLogHandler(_log_handler, None)
