"""What the binding hands out: plain values with named attributes, made
from the library's packed records. Keys and passphrases are left out of
every repr."""
import dataclasses
import enum
from dataclasses import dataclass, field
from typing import Any, ClassVar, Dict, Optional, Tuple, TypeVar

_Value = TypeVar("_Value")


def text(raw: bytes) -> str:
    """A record's text field as str (bytes that are no UTF-8 kept as escapes)."""
    return raw.decode("utf-8", "backslashreplace")


def mac_text(mac: Any) -> str:
    return ":".join("%02x" % b for b in mac.addr)


def replaced(value: _Value, changes: Dict[str, Optional[object]]) -> _Value:
    """`value` with the keyword arguments given (those not None) put in."""
    unknown = set(changes) - {f.name for f in dataclasses.fields(value)}
    if unknown:
        raise TypeError("no such setting: " + ", ".join(sorted(unknown)))
    return dataclasses.replace(value, **{k: v for k, v in changes.items() if v is not None})


class AdapterUse(enum.IntEnum):
    """How the last search used an adapter (QVF_ADAPTER_*)."""
    NOT_SEARCHED = 0
    SEARCHED = 1
    NOT_UP = 2
    NO_CARRIER = 3
    NO_ADDRESS = 4
    SEND_FAILED = 5


class AddressHolder(enum.IntEnum):
    """Who holds an address on a camera's network (QVF_ADDRESS_*)."""
    FREE = 0
    CAMERA = 1
    HOST = 2
    UNKNOWN = 3  # the link could not be asked, or had not settled in time


@dataclass(frozen=True)
class Adapter:
    name: str
    ip_address: str
    subnet_mask: str
    broadcast: str
    gateway: str
    if_index: int
    searched: AdapterUse
    hw_address: str

    @classmethod
    def from_record(cls, r: Any) -> "Adapter":
        return cls(text(r.name), text(r.ipAddress), text(r.subnetMask), text(r.broadcast),
                   text(r.gateway), r.ifIndex, AdapterUse(r.searched), mac_text(r.hwAddress))


@dataclass(frozen=True)
class CommandResult:
    """The camera's result words after a command that changes something."""
    failure_code: int
    result_value: int
    wait_ms: int

    @classmethod
    def from_record(cls, r: Any) -> "CommandResult":
        return cls(r.failureCode, r.resultValue, r.waitTime)


@dataclass(frozen=True)
class Network:
    dhcp: bool
    ip_address: str
    subnet_mask: str
    gateway: str
    dns1: str
    dns2: str

    @classmethod
    def from_record(cls, r: Any) -> "Network":
        return cls(bool(r.dhcpEnabled), text(r.ipAddress), text(r.subnetMask), text(r.gateway),
                   text(r.dns1), text(r.dns2))


@dataclass(frozen=True)
class AdvancedNetwork:
    switch0: int
    switch1: int
    switch2: int
    adv_text1: str
    adv_text2: str
    adv_byte: int
    adv_text3: str
    adv_text4: str
    adv_text5: str

    @classmethod
    def from_record(cls, r: Any) -> "AdvancedNetwork":
        return cls(r.switch0, r.switch1, r.switch2, text(r.advText1), text(r.advText2),
                   r.advByte, text(r.advText3), text(r.advText4), text(r.advText5))


@dataclass(frozen=True)
class Clock:
    """The camera's clock (seconds since 1970 UTC) and what travels with it."""
    clock_time: int
    clock_word: int
    clock_byte: int
    clock_byte2: int
    clock_text2: str

    @classmethod
    def from_record(cls, r: Any) -> "Clock":
        return cls(r.clockTime, r.clockWord, r.clockByte, r.clockByte2, text(r.clockText2))


@dataclass(frozen=True)
class Wireless:
    setting_a: int
    ssid: str
    setting_b: int
    options: Tuple[int, ...]  # option0 to option6
    key1: str = field(repr=False)
    key2: str = field(repr=False)
    key3: str = field(repr=False)
    key4: str = field(repr=False)
    passphrase: str = field(repr=False)

    _OPTIONS: ClassVar[Tuple[str, ...]] = ("option0", "option1", "option2", "option3", "option4", "option5", "option6")

    @classmethod
    def from_record(cls, r: Any) -> "Wireless":
        return cls(r.settingA, text(r.ssid), r.settingB,
                   tuple(getattr(r, o) for o in cls._OPTIONS),
                   text(r.key1), text(r.key2), text(r.key3), text(r.key4), text(r.passphrase))


@dataclass(frozen=True)
class SimpleWireless:
    simple_a: int
    ssid: str
    simple_b: int
    simple_c: int
    simple_d: int
    simple_e: int
    key: str = field(repr=False)

    @classmethod
    def from_record(cls, r: Any) -> "SimpleWireless":
        return cls(r.simpleA, text(r.ssid), r.simpleB, r.simpleC, r.simpleD, r.simpleE,
                   text(r.key))


@dataclass(frozen=True)
class WirelessCapability:
    cap_word0: int
    cap_bytes: Tuple[int, ...]
    cap_word1: int

    @classmethod
    def from_record(cls, r: Any) -> "WirelessCapability":
        return cls(r.capWord0, tuple(getattr(r, "capByte%d" % i) for i in range(6)), r.capWord1)


@dataclass(frozen=True)
class Station:
    """A wireless network a site survey found."""
    ssid: str
    value: int
    options: Tuple[int, int, int, int]

    @classmethod
    def from_record(cls, r: Any) -> "Station":
        return cls(text(r.ssid), r.stationValue,
                   (r.stationOption0, r.stationOption1, r.stationOption2, r.stationOption3))


@dataclass(frozen=True)
class Association:
    word0: int
    word1: int
    ssid: str

    @classmethod
    def from_record(cls, r: Any) -> "Association":
        return cls(r.assocWord0, r.assocWord1, text(r.ssid))


@dataclass(frozen=True)
class NetworkStatus:
    word0: int
    address0: str
    word1: int
    address1: str
    word2: int

    @classmethod
    def from_record(cls, r: Any) -> "NetworkStatus":
        return cls(r.statusWord0, text(r.statusAddress0), r.statusWord1, text(r.statusAddress1),
                   r.statusWord2)
