// camfinder wireless, set-wireless, simple-wireless, set-simple-wireless and
// wireless-capability.
#include "RecordSources.h"

// Registers the wireless commands by describing them: each entry joins a record type, the way to
// read it and the list of its fields, and the shared show and change templates do the work. The
// full and the short settings each have a command to show and one to change them, while the
// capability record is only shown.
void AddWirelessCommands(CommandList& list)
{
    const RecordSource<_QVFWirelessSettings>& wireless = WirelessSource();
    const RecordSource<_QVFSimpleWireless>& simple = SimpleWirelessSource();

    // The record type is spelled out because a template argument cannot be deduced from a braced
    // list.
    AddShowCommand<_QVFWirelessSettings>(
        list, {"wireless", "Shows the camera's wireless settings.", wireless, WirelessFields(),
               "show the keys and passphrase too"});
    // Takes the same source and fields as the show command, so both use one description of the
    // record.
    AddChangeCommand<_QVFWirelessSettings>(
        list, {"set-wireless", "Changes the camera's wireless settings.", wireless,
               WirelessFields(), "changing the wireless settings", QVFSetWireless,
               "wireless settings changed",
               "--ssid, --setting-a, --setting-b, --option0 to --option6 or --keys-file"});
    AddShowCommand<_QVFSimpleWireless>(
        list, {"simple-wireless", "Shows the short form of the camera's wireless settings.", simple,
               SimpleWirelessFields(), "show the key too"});
    AddChangeCommand<_QVFSimpleWireless>(
        list, {"set-simple-wireless", "Changes the short form of the camera's wireless settings.",
               simple, SimpleWirelessFields(), "changing the simple wireless settings",
               QVFSetSimpleWireless, "simple wireless settings changed",
               "--ssid, --simple-a to --simple-e or --keys-file"});
    AddShowCommand<_QVFWirelessCapability>(
        list, {"wireless-capability", "Shows what the camera can do wirelessly.",
               {{"reading the wireless capability"},
                Getter<_QVFWirelessCapability>(QVFGetWirelessCapability)},
               WirelessCapabilityFields()});
}
