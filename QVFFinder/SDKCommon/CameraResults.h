// What the camera object's commands return, by name: each reply rule has
// numbers of its own, which the manager passes on and the finder names.
#pragma once

// The action rule: what a command that changes the camera came to.
namespace action_rule {
constexpr int kDone = 0;        // the camera's result words are the last command result
constexpr int kRefused = 1;     // an error code other than 0 and 2, or no result words
constexpr int kErrorCode2 = 2;  // the camera answered with error code 2
constexpr int kNoReply = -1;    // nothing usable: silence, or a reply to another request or camera
constexpr int kNoPacket = -3;   // ProcessResponse was handed none
}  // namespace action_rule

// The get rule: a read.
namespace get_rule {
constexpr int kDone = 0;  // the body was copied out
constexpr int kNoReply = -1;
}  // namespace get_rule

// The credential check.
namespace credential_check {
constexpr int kAccepted = 0;
constexpr int kRefused = 2;
constexpr int kLocked = 3;  // answered with error code 4
constexpr int kNoReply = -1;
}  // namespace credential_check

// Lists handed out by count: the supported commands and the survey's stations.
namespace list_read {
constexpr int kCopied = 0;
constexpr int kTooSmall = -6;  // the caller's array is too small; the count needed came back
constexpr int kNoReply = -1;
// The supported command list only: a reply with an error code, or one to
// another request or camera; error code 4 is told apart.
constexpr int kRefused = 2;
constexpr int kLocked = 3;
}  // namespace list_read

// The Tilvo state queries, which tell silence from a reply that failed.
namespace state_query {
constexpr int kRead = 0;
constexpr int kFailed = 1;            // a reply that failed the checks, or nothing could be sent
constexpr int kNothingReceived = -9;  // not one datagram came back
}  // namespace state_query
