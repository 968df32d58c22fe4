// What an operation of the finder came to, by name. The finder's methods
// return it; only the exported functions turn it into the numbers their
// callers see, each group through its own table.
#pragma once

#include "CameraResults.h"

enum class FinderStatus {
    Ok,
    NoCamera,            // no camera at that index
    NoReply,             // nothing usable came back: silence, or a reply for another
                         // request or camera, or one cut short
    Refused,             // the camera said no: an error code other than 0 and 2, or an
                         // action reply whose body was not the 16-byte result
    ErrorCode2,          // the camera answered with error code 2
    CredentialsRefused,  // the credential check said no
    Locked,              // the credential check was answered with error code 4
    BadRecord,           // the caller's record has a wrong version, body size or size
    TooSmall,            // the caller's buffer is too small; the size needed was written back
    NothingReceived,     // not one datagram came back (the Tilvo state queries)
    NothingFound,        // no DHCP server answered, or there is no address to suggest
    Failed,              // anything else: no matching adapter, no memory
};

// The camera object's results, each reply rule with its own numbers.

inline FinderStatus FromActionRule(int result)
{
    switch (result) {
    case action_rule::kDone:
        return FinderStatus::Ok;
    case action_rule::kRefused:
        return FinderStatus::Refused;
    case action_rule::kErrorCode2:
        return FinderStatus::ErrorCode2;
    default:
        return FinderStatus::NoReply;
    }
}

inline FinderStatus FromGetRule(int result)
{
    return result == get_rule::kDone ? FinderStatus::Ok : FinderStatus::NoReply;
}

// Anything but a list copied or a caller's array too small is no list.
inline FinderStatus FromListRead(int result)
{
    if (result == list_read::kCopied)
        return FinderStatus::Ok;
    return result == list_read::kTooSmall ? FinderStatus::TooSmall : FinderStatus::NoReply;
}

inline FinderStatus FromCredentialCheck(int result)
{
    switch (result) {
    case credential_check::kAccepted:
        return FinderStatus::Ok;
    case credential_check::kRefused:
        return FinderStatus::CredentialsRefused;
    case credential_check::kLocked:
        return FinderStatus::Locked;
    default:
        return FinderStatus::NoReply;
    }
}

// The Tilvo state queries tell a camera that said nothing from one whose
// reply failed the checks.
inline FinderStatus FromStateQuery(int result)
{
    if (result == state_query::kNothingReceived)
        return FinderStatus::NothingReceived;
    return result == state_query::kRead ? FinderStatus::Ok : FinderStatus::NoReply;
}
