"""The records the library fills and reads, laid out as QVFFinderTypes.h
lays them: packed, little-endian. Their sizes and offsets are checked on
import, so a layout that drifts from the header fails at once."""
import ctypes
from typing import Any, Dict, Tuple, Type, TypeVar

_c = ctypes


class _Record(_c.LittleEndianStructure):
    _pack_ = 1


def _text(n: int) -> Any:
    return _c.c_char * n


class MacAddr(_Record):
    _fields_ = [("addr", _c.c_ubyte * 6)]


class CamSettings(_Record):
    _fields_ = [("version", _c.c_uint32), ("bodySize", _c.c_uint32)]


class FinderResult(_Record):
    _fields_ = [("failureCode", _c.c_int32), ("resultValue", _c.c_int32), ("waitTime", _c.c_uint32)]


class CamInfo(_Record):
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
    _fields_ = [("dhcpEnabled", _c.c_uint32), ("ipAddress", _text(16)), ("subnetMask", _text(16)),
                ("gateway", _text(16)), ("dns1", _text(16)), ("dns2", _text(16))]


class AdvNetwork(_Record):
    _fields_ = [
        ("header", CamSettings), ("fieldMask", _c.c_uint32), ("switch0", _c.c_uint32),
        ("switch2", _c.c_uint32), ("switch1", _c.c_uint32), ("advText1", _text(64)),
        ("advText2", _text(64)), ("advByte", _c.c_uint8), ("advText3", _text(64)),
        ("advText4", _text(64)), ("advText5", _text(64)), ("reserved", _c.c_uint8 * 3),
    ]


class Datetime(_Record):
    _fields_ = [
        ("header", CamSettings), ("clockTime", _c.c_uint32), ("clockWord", _c.c_uint16),
        ("reserved1", _c.c_uint8 * 2), ("clockByte", _c.c_uint32), ("clockByte2", _c.c_uint32),
        ("clockText2", _text(64)), ("reserved2", _c.c_uint8 * 16),
    ]


class WirelessSettings(_Record):
    _fields_ = [
        ("header", CamSettings), ("settingA", _c.c_int32), ("option0", _c.c_int32),
        ("ssid", _text(36)), ("settingB", _c.c_int32), ("option2", _c.c_int32),
        ("option1", _c.c_int32), ("option3", _c.c_int32), ("option4", _c.c_int32),
        ("option5", _c.c_int32), ("key1", _text(32)), ("key2", _text(32)), ("key3", _text(32)),
        ("key4", _text(32)), ("passphrase", _text(68)), ("option6", _c.c_int32),
    ]


class SimpleWireless(_Record):
    _fields_ = [
        ("header", CamSettings), ("simpleA", _c.c_int32), ("ssid", _text(36)),
        ("simpleB", _c.c_int32), ("simpleC", _c.c_int32), ("simpleD", _c.c_int32),
        ("simpleE", _c.c_int32), ("key", _text(68)),
    ]


class WirelessCapability(_Record):
    _fields_ = [
        ("header", CamSettings), ("capWord0", _c.c_uint32),
        ("capBytes", _c.c_uint8 * 6), ("reserved", _c.c_uint8 * 2), ("capWord1", _c.c_uint32),
    ]


class SiteSurInfo(_Record):
    _fields_ = [("ssid", _text(36)), ("stationValue", _c.c_int32), ("stationOption0", _c.c_int32),
                ("stationOption1", _c.c_int32), ("stationOption2", _c.c_int32),
                ("stationOption3", _c.c_int32)]


class AssociatedStatus(_Record):
    _fields_ = [("assocWord0", _c.c_int32), ("assocWord1", _c.c_int32), ("ssid", _text(36))]


class NetworkStatus(_Record):
    _fields_ = [("statusWord0", _c.c_int32), ("statusAddress0", _text(16)),
                ("statusWord1", _c.c_int32), ("statusAddress1", _text(16)),
                ("statusWord2", _c.c_int32)]


class AdapterInfo(_Record):
    _fields_ = [
        ("name", _text(64)), ("ipAddress", _text(16)), ("subnetMask", _text(16)),
        ("broadcast", _text(16)), ("gateway", _text(16)), ("ifIndex", _c.c_uint32),
        ("searched", _c.c_int32), ("hwAddress", MacAddr), ("reserved", _c.c_uint8 * 2),
    ]


# The sizes and offsets QVFFinderTypes.h asserts.
_LAYOUT: Dict[Type[ctypes.Structure], Tuple[int, Dict[str, int]]] = {
    CamSettings: (8, {}),
    FinderResult: (12, {"resultValue": 4, "waitTime": 8}),
    CamInfo: (376, {"dhcpEnabled": 8, "ipAddress": 12, "dns2": 76, "flags2": 92, "flags1": 93,
                    "cameraName": 96, "webPort": 160, "macAddress": 164, "identText1": 170,
                    "modelName": 298, "identWord": 362, "clockTime": 368, "clockByte": 374}),
    CamNetwork: (84, {"ipAddress": 4, "subnetMask": 20, "gateway": 36, "dns1": 52, "dns2": 68}),
    AdvNetwork: (348, {"fieldMask": 8, "switch0": 12, "switch2": 16, "switch1": 20,
                       "advText1": 24, "advText2": 88, "advByte": 152, "advText3": 153,
                       "advText5": 281, "reserved": 345}),
    Datetime: (104, {"clockTime": 8, "clockWord": 12, "clockByte": 16, "clockByte2": 20,
                     "clockText2": 24, "reserved2": 88}),
    WirelessSettings: (276, {"settingA": 8, "ssid": 16, "settingB": 52, "option5": 72,
                             "key1": 76, "key4": 172, "passphrase": 204, "option6": 272}),
    SimpleWireless: (132, {"simpleA": 8, "ssid": 12, "simpleB": 48, "simpleE": 60, "key": 64}),
    WirelessCapability: (24, {"capWord0": 8, "capBytes": 12, "reserved": 18, "capWord1": 20}),
    SiteSurInfo: (56, {"stationValue": 36, "stationOption3": 52}),
    AssociatedStatus: (44, {"assocWord1": 4, "ssid": 8}),
    NetworkStatus: (44, {"statusAddress0": 4, "statusWord1": 20, "statusAddress1": 24,
                         "statusWord2": 40}),
    AdapterInfo: (144, {"ipAddress": 64, "broadcast": 96, "gateway": 112, "ifIndex": 128,
                        "searched": 132, "hwAddress": 136}),
}

for _record, (_size, _offsets) in _LAYOUT.items():
    if _c.sizeof(_record) != _size:
        raise ImportError("%s is %d bytes, not %d" % (_record.__name__, _c.sizeof(_record), _size))
    for _field, _offset in _offsets.items():
        if getattr(_record, _field).offset != _offset:
            raise ImportError("%s.%s is not at %d" % (_record.__name__, _field, _offset))

# Every settings record opens with version 1 and the size of its body.
SETTINGS_VERSION = 1


_Settings = TypeVar("_Settings", bound=ctypes.Structure)


def settings(record_type: Type[_Settings]) -> _Settings:
    """A record of this type with its settings header filled."""
    record = record_type()
    record.header.version = SETTINGS_VERSION
    record.header.bodySize = _c.sizeof(record_type) - _c.sizeof(CamSettings)
    return record
