"""A camera the finder listed: its information as named attributes and
every camera command as a method. Each call finds the camera in the
finder's list by its hardware address, so a camera object stays good
across searches for as long as the camera is listed."""
import ctypes
from typing import TYPE_CHECKING, Any, List, Optional, Sequence, Tuple, Type, TypeVar

from . import _records as records
from . import _values as values
from ._errors import Failed, TooSmall, check
from ._library import library

if TYPE_CHECKING:
    from ._finder import Finder

_Record = TypeVar("_Record", bound=ctypes.Structure)

# Room for the texts the library hands back (a dotted address or a URL).
_TEXT_ROOM = 256
_SURVEY_ROOM = 64


class Camera:
    """A camera as the finder's search listed it: its information as it was
    last read (refresh() reads it again), and a method per command."""

    mac: str
    name: str
    model: str
    ip_address: str
    subnet_mask: str
    gateway: str
    dns1: str
    dns2: str
    dhcp: bool
    web_port: int
    flags1: int
    flags2: int
    ident_texts: Tuple[str, str, str]
    ident_word: int
    ident_value: int
    clock_time: int

    def __init__(self, finder: "Finder", mac: str) -> None:
        self._finder = finder
        self._mac = mac
        self._take(self._read(records.CamInfo, "QVFGetCameraInfoL"))
        self._adapter = self._read_adapter(self._index("QVFGetCameraAdapter"))

    def __repr__(self) -> str:
        return "Camera(mac=%r, name=%r, ip_address=%r, model=%r, adapter=%r)" % (
            self.mac, self.name, self.ip_address, self.model, self._adapter.name)

    @property
    def adapter(self) -> values.Adapter:
        """The host's adapter the camera's requests leave through: the one
        the finder's latest search heard it on, which changes when the
        camera moved to another network and a search found it there. While
        no search lists it, the one it was last heard on."""
        handle = self._finder._handle
        if handle:
            index = library().QVFFindCameraIdxByMAC(handle, ctypes.byref(self._mac_record()))
            if index >= 0:
                self._adapter = self._read_adapter(index)
        return self._adapter

    # ---- the information of the camera list ----

    def _read_adapter(self, index: int) -> values.Adapter:
        adapter = records.AdapterInfo()
        check("QVFGetCameraAdapter", library().QVFGetCameraAdapter(
            self._finder._live_handle(), index, ctypes.byref(adapter)))
        return values.Adapter.from_record(adapter)

    def _take(self, info: Any) -> None:
        v = values.text
        self.mac = values.mac_text(info.macAddress)
        self.name = v(info.cameraName)
        self.model = v(info.modelName)
        self.ip_address = v(info.ipAddress)
        self.subnet_mask = v(info.subnetMask)
        self.gateway = v(info.gateway)
        self.dns1 = v(info.dns1)
        self.dns2 = v(info.dns2)
        self.dhcp = bool(info.dhcpEnabled)
        self.web_port = info.webPort
        self.flags1, self.flags2 = info.flags1, info.flags2
        self.ident_texts = (v(info.identText1), v(info.identText2), v(info.identText3))
        self.ident_word, self.ident_value = info.identWord, info.identValue
        self.clock_time = info.clockTime

    def refresh(self) -> "Camera":
        """Asks the camera for its information again and takes it."""
        self._take(self._read(records.CamInfo, "QVFGetCameraInfo"))
        return self

    def set_info(self, *, name: Optional[str] = None, ip_address: Optional[str] = None,
                 subnet_mask: Optional[str] = None, gateway: Optional[str] = None,
                 dns1: Optional[str] = None, dns2: Optional[str] = None,
                 web_port: Optional[int] = None, dhcp: Optional[bool] = None,
                 no_wait: bool = False) -> values.CommandResult:
        """Sends the camera's name, addresses, web port and DHCP use; what is
        not given stays as the camera has it."""
        info = self._read(records.CamInfo, "QVFGetCameraInfo")
        for attribute, value in (("cameraName", name), ("ipAddress", ip_address),
                                 ("subnetMask", subnet_mask), ("gateway", gateway),
                                 ("dns1", dns1), ("dns2", dns2)):
            if value is not None:
                setattr(info, attribute, value.encode())
        if web_port is not None:
            info.webPort = web_port
        if dhcp is not None:
            info.dhcpEnabled = 1 if dhcp else 0
        return self._write("QVFSetCameraInfo", info, no_wait)

    def network(self) -> values.Network:
        """The camera's address settings, refreshed from the camera."""
        network = records.CamNetwork()
        self._call("QVFGetCameraNetwork", ctypes.byref(network))
        return values.Network.from_record(network)

    def supported_commands(self) -> List[int]:
        """The command codes the camera supports."""
        count = ctypes.c_int(128)
        codes = (ctypes.c_ushort * count.value)()
        self._call("QVFGetLANDAPOptionCmd", codes, ctypes.byref(count))
        return list(codes[:count.value])

    # ---- credentials ----

    def use_credentials(self, *, user: str, password: str) -> None:
        """The credentials this finder's requests to the camera carry, until
        the next search; nothing is sent. Held by the library only, never
        here. verify_credentials() then asks the camera whether they hold."""
        self._call("QVFSetFinderCamAuth", _bytes(user), _bytes(password))

    def verify_credentials(self) -> None:
        """Raises CredentialsRefused or CredentialsLocked unless the camera
        accepts the credentials use_credentials() gave."""
        self._call("QVFFinderVerifyAuth")

    def change_camera_credentials(self, *, password: str, user: Optional[str] = None,
                                  no_wait: bool = False) -> values.CommandResult:
        """Gives the camera itself a new password (and user name; none keeps
        the current one), at most 48 bytes each. Later requests carry them
        once use_credentials() takes them up."""
        return self._command("QVFChangeAdminPassword", no_wait, _bytes(user), _bytes(password))

    # The earlier names of the two.
    set_credentials = use_credentials
    change_credentials = change_camera_credentials

    # ---- maintenance ----

    def commit(self, *, no_wait: bool = False) -> values.CommandResult:
        return self._command("QVFCommitSettings", no_wait)

    def reset(self, *, no_wait: bool = False) -> values.CommandResult:
        return self._command("QVFResetCamera", no_wait)

    def factory_reset(self, *, no_wait: bool = False) -> values.CommandResult:
        return self._command("QVFFactoryResetCamera", no_wait)

    # ---- advanced network and DDNS ----

    def advanced_network(self) -> values.AdvancedNetwork:
        return values.AdvancedNetwork.from_record(self._read(records.AdvNetwork, "QVFGetAdvNetwork"))

    def set_advanced_network(self, *, no_wait: bool = False,
                             **changes: Any) -> values.CommandResult:
        """Sends the advanced settings given as keywords (the attributes of
        AdvancedNetwork); the switches and the first two texts go only when
        given, the rest as the camera has them."""
        current = self.advanced_network()
        new = values.replaced(current, changes)
        record = records.settings(records.AdvNetwork)
        mask = 0
        for bit, names in enumerate((("switch0",), ("switch1",), ("switch2",),
                                     ("adv_text1", "adv_text2"))):
            if any(changes.get(n) is not None for n in names):
                mask |= 1 << bit
        record.fieldMask = mask
        record.switch0, record.switch1, record.switch2 = new.switch0, new.switch1, new.switch2
        record.advText1, record.advText2 = new.adv_text1.encode(), new.adv_text2.encode()
        record.advByte = new.adv_byte
        record.advText3, record.advText4 = new.adv_text3.encode(), new.adv_text4.encode()
        record.advText5 = new.adv_text5.encode()
        return self._write("QVFSetAdvNetwork", record, no_wait)

    def ddns_providers(self) -> List[str]:
        """The names of the DDNS providers the camera knows."""
        count = ctypes.c_int()
        self._call("QVFGetDDNSProvidersCount", ctypes.byref(count))
        names = []
        for provider in range(count.value):
            name = ctypes.create_string_buffer(_TEXT_ROOM)
            self._call("QVFGetDDNSProviderList", provider, name, _TEXT_ROOM)
            names.append(values.text(name.value))
        return names

    # ---- date and time ----

    def clock(self) -> values.Clock:
        return values.Clock.from_record(self._read(records.Datetime, "QVFGetCameraDatetime"))

    def set_clock(self, *, no_wait: bool = False, **changes: Any) -> values.CommandResult:
        """Sets the clock and what travels with it (the attributes of
        Clock); what is not given stays as the camera has it."""
        new = values.replaced(self.clock(), changes)
        record = records.settings(records.Datetime)
        record.clockTime, record.clockWord = new.clock_time, new.clock_word
        record.clockByte, record.clockByte2 = new.clock_byte, new.clock_byte2
        record.clockText2 = new.clock_text2.encode()
        return self._write("QVFSetCameraDatetime", record, no_wait)

    # ---- wireless ----

    def wireless(self) -> values.Wireless:
        return values.Wireless.from_record(self._read(records.WirelessSettings, "QVFGetWireless"))

    def set_wireless(self, *, no_wait: bool = False, **changes: Any) -> values.CommandResult:
        """Sends the wireless settings (the attributes of Wireless); what is
        not given stays as the camera has it."""
        new = values.replaced(self.wireless(), changes)
        record = records.settings(records.WirelessSettings)
        record.settingA, record.ssid, record.settingB = new.setting_a, new.ssid.encode(), new.setting_b
        for name, option in zip(values.Wireless._OPTIONS, new.options):
            setattr(record, name, option)
        for name in ("key1", "key2", "key3", "key4", "passphrase"):
            setattr(record, name, getattr(new, name).encode())
        return self._write("QVFSetWireless", record, no_wait)

    def simple_wireless(self) -> values.SimpleWireless:
        return values.SimpleWireless.from_record(
            self._read(records.SimpleWireless, "QVFGetSimpleWireless"))

    def set_simple_wireless(self, *, no_wait: bool = False,
                            **changes: Any) -> values.CommandResult:
        new = values.replaced(self.simple_wireless(), changes)
        record = records.settings(records.SimpleWireless)
        record.simpleA, record.ssid, record.simpleB = new.simple_a, new.ssid.encode(), new.simple_b
        record.simpleC, record.simpleD, record.simpleE = new.simple_c, new.simple_d, new.simple_e
        record.key = new.key.encode()
        return self._write("QVFSetSimpleWireless", record, no_wait)

    def wireless_capability(self) -> values.WirelessCapability:
        return values.WirelessCapability.from_record(
            self._read(records.WirelessCapability, "QVFGetWirelessCapability"))

    def start_site_survey(self, *, no_wait: bool = False) -> values.CommandResult:
        """Has the camera survey; by default waits as long as it asks."""
        return self._command("QVFInitWirelessSiteSurvey", no_wait)

    def site_survey(self) -> List[values.Station]:
        """The stations of the camera's survey."""
        room = _SURVEY_ROOM
        while True:
            stations = (records.SiteSurInfo * room)()
            count = ctypes.c_int(room)
            try:
                self._call("QVFGetWirelessSiteSurInfo", stations, ctypes.byref(count))
            except TooSmall:
                room = count.value
                continue
            return [values.Station.from_record(s) for s in stations[:count.value]]

    def wireless_association(self) -> values.Association:
        status = records.AssociatedStatus()
        size = ctypes.c_uint32(ctypes.sizeof(status))
        self._call("QVFGetWirelessAssociatedStatus", ctypes.byref(status), ctypes.byref(size))
        return values.Association.from_record(status)

    # ---- network status and Tilvo ----

    def network_status(self) -> values.NetworkStatus:
        status = records.NetworkStatus()
        self._call("QVFQueryNetworkStatus", ctypes.byref(status))
        return values.NetworkStatus.from_record(status)

    def tilvo_url(self) -> str:
        return self._text("QVFQueryTilvoURL")

    def tilvo_enabled(self) -> int:
        enabled = ctypes.c_int()
        self._call("QVFGetTilvoEnabled", ctypes.byref(enabled))
        return enabled.value

    def tilvo_state(self) -> Tuple[int, int, int]:
        words = [ctypes.c_int() for _ in range(3)]
        self._call("QVFTilvoQueryProcState", *(ctypes.byref(w) for w in words))
        return (words[0].value, words[1].value, words[2].value)

    def enable_tilvo(self, *, enable: bool, no_wait: bool = False) -> values.CommandResult:
        return self._command("QVFEnableTilvo", no_wait, int(enable))

    # ---- the camera's network: DHCP server and addresses ----

    def dhcp_server(self) -> str:
        """The address of the DHCP server on the camera's network (needs root)."""
        return self._text("QVFDHCPDiscover")

    def free_address(self) -> str:
        """An address on the camera's network that no one holds."""
        return self._text("QVFGetFreeIP")

    def check_address(self, *, address: str) -> values.AddressHolder:
        """Who holds `address` on the camera's network: an AddressHolder,
        UNKNOWN when the link could not be asked (its adapter down, say)."""
        holder = ctypes.c_int()
        self._call("QVFCheckAddress", address.encode(), ctypes.byref(holder))
        return values.AddressHolder(holder.value)

    def check_addresses(self, *, addresses: Sequence[str]) -> List[values.AddressHolder]:
        """The same for several addresses at once, asked of the link together."""
        texts = (ctypes.c_char_p * len(addresses))(*(a.encode() for a in addresses))
        holders = (ctypes.c_int * len(addresses))()
        self._call("QVFCheckAddresses", texts, len(addresses), holders)
        return [values.AddressHolder(h) for h in holders]

    # ---- one library call ----

    def _mac_record(self) -> records.MacAddr:
        mac = records.MacAddr()
        ctypes.memmove(mac.addr, bytes(int(part, 16) for part in self._mac.split(":")), 6)
        return mac

    def _index(self, function: str) -> int:
        index: int = library().QVFFindCameraIdxByMAC(self._finder._live_handle(),
                                                     ctypes.byref(self._mac_record()))
        if index < 0:
            raise Failed(function, -1)
        return index

    def _call(self, function: str, *arguments: Any) -> None:
        check(function, getattr(library(), function)(
            self._finder._live_handle(), self._index(function), *arguments))

    def _read(self, record_type: Type[_Record], function: str) -> _Record:
        record = record_type()
        size = ctypes.c_uint32(ctypes.sizeof(record))
        self._call(function, ctypes.byref(record.header), ctypes.byref(size))
        return record

    def _write(self, function: str, record: ctypes.Structure,
               no_wait: bool) -> values.CommandResult:
        return self._command(function, no_wait, ctypes.byref(record.header), ctypes.sizeof(record))

    def _command(self, function: str, no_wait: bool, *arguments: Any) -> values.CommandResult:
        result = records.FinderResult()
        code = getattr(library(), function)(self._finder._live_handle(), self._index(function),
                                            *arguments, ctypes.byref(result), 1 if no_wait else 0)
        words = values.CommandResult.from_record(result)
        check(function, code, words)
        return words

    def _text(self, function: str) -> str:
        room = ctypes.c_short(_TEXT_ROOM)
        buffer = ctypes.create_string_buffer(_TEXT_ROOM)
        self._call(function, buffer, ctypes.byref(room))
        return values.text(buffer.value)


def _bytes(text: Optional[str]) -> Optional[bytes]:
    return None if text is None else text.encode()
