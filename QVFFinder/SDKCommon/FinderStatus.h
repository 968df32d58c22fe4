// What an operation of the finder came to, by name. The finder's methods
// return it; only the exported functions turn it into the numbers their
// callers see, each group through its own table.
#pragma once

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

// Action rule: 0 done, 1 refused, 2 error code 2, -1 no usable reply.
inline FinderStatus FromActionRule(int result)
{
    switch (result) {
    case 0:
        return FinderStatus::Ok;
    case 1:
        return FinderStatus::Refused;
    case 2:
        return FinderStatus::ErrorCode2;
    default:
        return FinderStatus::NoReply;
    }
}

// Get rule: 0 the body was copied out, -1 no usable reply.
inline FinderStatus FromGetRule(int result)
{
    return result == 0 ? FinderStatus::Ok : FinderStatus::NoReply;
}

// Lists handed out by count (supported commands, survey stations): 0
// copied, -6 the caller's array is too small, anything else no list.
inline FinderStatus FromListRead(int result)
{
    if (result == 0)
        return FinderStatus::Ok;
    return result == -6 ? FinderStatus::TooSmall : FinderStatus::NoReply;
}

// Credential check: 0 accepted, 2 refused, 3 error code 4, -1 no usable reply.
inline FinderStatus FromCredentialCheck(int result)
{
    switch (result) {
    case 0:
        return FinderStatus::Ok;
    case 2:
        return FinderStatus::CredentialsRefused;
    case 3:
        return FinderStatus::Locked;
    default:
        return FinderStatus::NoReply;
    }
}
