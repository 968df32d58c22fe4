"""Finds LANDAP network cameras and reads and changes their settings, over
the installed libqvffinder (see qvffinder(3)).

    import qvffinder

    with qvffinder.Finder() as finder:
        for camera in finder.search():
            camera.use_credentials(user="admin", password="...")
            camera.verify_credentials()
            camera.set_info(name="Door")

Every library call that does not succeed raises a QVFError (one subclass
per result code) carrying the library's sentence for its code. The
library's own diagnostic lines go to the logger "qvffinder" at level
DEBUG (set_log_handler() sends them elsewhere)."""
from ._camera import Camera
from ._errors import (CredentialsLocked, CredentialsRefused, Failed, MissingArgument,
                      NothingToReport, QVFError, TooSmall, result_text)
from ._finder import Finder
from ._library import library, set_log_handler
from ._values import (AdapterUse, AddressHolder, Adapter, AdvancedNetwork, Association, Clock,
                      CommandResult, Network, NetworkStatus, SimpleWireless, Station, Wireless,
                      WirelessCapability)
from ._version import package_version

__version__ = package_version()

__all__ = [
    "Adapter", "AdapterUse", "AddressHolder", "AdvancedNetwork", "Association", "Camera",
    "Clock", "CommandResult", "CredentialsLocked", "CredentialsRefused", "Failed", "Finder",
    "MissingArgument", "Network", "NetworkStatus", "NothingToReport", "QVFError",
    "SimpleWireless", "Station", "TooSmall", "Wireless", "WirelessCapability",
    "library_version", "result_text", "set_log_handler",
]


def library_version() -> str:
    """The version of the library loaded, such as "1.1.0"."""
    version: bytes = library().QVFGetVersion()
    return version.decode()
