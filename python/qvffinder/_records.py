"""The records the library fills and reads, laid out as QVFFinderTypes.h
lays them: packed, little-endian. Each names the C record it mirrors
(_c_name_); a test holds every name, offset, size and field type to the
header, which is the one description of them."""
import ctypes
from typing import Any, Type, TypeVar

_c = ctypes


class _Record(_c.LittleEndianStructure):
    _pack_ = 1


def _text(n: int) -> Any:
    return _c.c_char * n


class MacAddr(_Record):
    _c_name_ = "MAC_ADDR"
    _fields_ = [("addr", _c.c_ubyte * 6)]


class CamSettings(_Record):
    _c_name_ = "_QVFCamSettings"
    _fields_ = [("version", _c.c_uint32), ("bodySize", _c.c_uint32)]


class FinderResult(_Record):
    _c_name_ = "_QVFFinderResult"
    _fields_ = [("failureCode", _c.c_int32), ("resultValue", _c.c_int32), ("waitTime", _c.c_uint32)]


class CamInfo(_Record):
    _c_name_ = "_QVFCamInfo"
    _fields_ = [
        ("header", CamSettings), ("dhcpEnabled", _c.c_uint32),
        ("ipAddress", _text(16)), ("subnetMask", _text(16)), ("gateway", _text(16)),
        ("dns1", _text(16)), ("dns2", _text(16)),
        ("flags2", _c.c_uint8), ("flags1", _c.c_uint8), ("reserved1", _c.c_uint8 * 2),
        ("cameraName", _text(64)), ("webPort", _c.c_uint16), ("reserved2", _c.c_uint8 * 2),
        ("macAddress", MacAddr), ("identText1", _text(64)), ("identText2", _text(64)),
        ("modelName", _text(32)), ("identText3", _text(32)), ("identWord", _c.c_uint16),
        ("identValue", _c.c_uint32), ("clockTime", _c.c_uint32), ("clockWord", _c.c_uint16),
        ("clockByte", _c.c_uint8), ("reserved3", _c.c_uint8),
    ]


class CamNetwork(_Record):
    _c_name_ = "_QVFCamNetwork"
    _fields_ = [("dhcpEnabled", _c.c_uint32), ("ipAddress", _text(16)), ("subnetMask", _text(16)),
                ("gateway", _text(16)), ("dns1", _text(16)), ("dns2", _text(16))]


class AdvNetwork(_Record):
    _c_name_ = "_QVFAdvNetwork"
    _fields_ = [
        ("header", CamSettings), ("fieldMask", _c.c_uint32), ("switch0", _c.c_uint32),
        ("switch2", _c.c_uint32), ("switch1", _c.c_uint32), ("advText1", _text(64)),
        ("advText2", _text(64)), ("advByte", _c.c_uint8), ("advText3", _text(64)),
        ("advText4", _text(64)), ("advText5", _text(64)), ("reserved", _c.c_uint8 * 3),
    ]


class Datetime(_Record):
    _c_name_ = "_QVFDatetime"
    _fields_ = [
        ("header", CamSettings), ("clockTime", _c.c_uint32), ("clockWord", _c.c_uint16),
        ("reserved1", _c.c_uint8 * 2), ("clockByte", _c.c_uint32), ("clockByte2", _c.c_uint32),
        ("clockText2", _text(64)), ("reserved2", _c.c_uint8 * 16),
    ]


class WirelessSettings(_Record):
    _c_name_ = "_QVFWirelessSettings"
    _fields_ = [
        ("header", CamSettings), ("settingA", _c.c_int32), ("option0", _c.c_int32),
        ("ssid", _text(36)), ("settingB", _c.c_int32), ("option2", _c.c_int32),
        ("option1", _c.c_int32), ("option3", _c.c_int32), ("option4", _c.c_int32),
        ("option5", _c.c_int32), ("key1", _text(32)), ("key2", _text(32)), ("key3", _text(32)),
        ("key4", _text(32)), ("passphrase", _text(68)), ("option6", _c.c_int32),
    ]


class SimpleWireless(_Record):
    _c_name_ = "_QVFSimpleWireless"
    _fields_ = [
        ("header", CamSettings), ("simpleA", _c.c_int32), ("ssid", _text(36)),
        ("simpleB", _c.c_int32), ("simpleC", _c.c_int32), ("simpleD", _c.c_int32),
        ("simpleE", _c.c_int32), ("key", _text(68)),
    ]


class WirelessCapability(_Record):
    _c_name_ = "_QVFWirelessCapability"
    _fields_ = [
        ("header", CamSettings), ("capWord0", _c.c_uint32),
        ("capByte0", _c.c_uint8), ("capByte1", _c.c_uint8), ("capByte2", _c.c_uint8),
        ("capByte3", _c.c_uint8), ("capByte4", _c.c_uint8), ("capByte5", _c.c_uint8),
        ("reserved", _c.c_uint8 * 2), ("capWord1", _c.c_uint32),
    ]


class SiteSurInfo(_Record):
    _c_name_ = "_QVFWirelessSiteSurInfo"
    _fields_ = [("ssid", _text(36)), ("stationValue", _c.c_int32), ("stationOption0", _c.c_int32),
                ("stationOption1", _c.c_int32), ("stationOption2", _c.c_int32),
                ("stationOption3", _c.c_int32)]


class AssociatedStatus(_Record):
    _c_name_ = "_QVFWirelessAssociatedStatus"
    _fields_ = [("assocWord0", _c.c_int32), ("assocWord1", _c.c_int32), ("ssid", _text(36))]


class NetworkStatus(_Record):
    _c_name_ = "_QVFCamNetworkStatus"
    _fields_ = [("statusWord0", _c.c_int32), ("statusAddress0", _text(16)),
                ("statusWord1", _c.c_int32), ("statusAddress1", _text(16)),
                ("statusWord2", _c.c_int32)]


class AdapterInfo(_Record):
    _c_name_ = "_QVFAdapterInfo"
    _fields_ = [
        ("name", _text(64)), ("ipAddress", _text(16)), ("subnetMask", _text(16)),
        ("broadcast", _text(16)), ("gateway", _text(16)), ("ifIndex", _c.c_uint32),
        ("searched", _c.c_int32), ("hwAddress", MacAddr), ("reserved", _c.c_uint8 * 2),
    ]


# Every settings record opens with version 1 and the size of its body.
SETTINGS_VERSION = 1


_Settings = TypeVar("_Settings", bound=ctypes.Structure)


def settings(record_type: Type[_Settings]) -> _Settings:
    """A record of this type with its settings header filled."""
    record = record_type()
    record.header.version = SETTINGS_VERSION
    record.header.bodySize = _c.sizeof(record_type) - _c.sizeof(CamSettings)
    return record
