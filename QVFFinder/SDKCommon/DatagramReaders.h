// Where a receive takes its datagrams from: one socket, or a group of
// sockets sharing a port, read in arrival order.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <memory>
#include <vector>

#include "ArrivalOrder.h"
#include "DatagramBatch.h"

class DatagramSource {
public:
    virtual ~DatagramSource() = default;
    // Waits at most `wake` for a datagram, as ppoll does: above 0 when one
    // can be taken, 0 when none came, -1 with errno on a failure.
    virtual int Wait(const timespec& wake) = 0;
    // The next datagram, at most `room` bytes: written to `into`, or left
    // where *data says. A blocking call waits for one; with dontWait it
    // fails with EAGAIN when none is there. `arrival` is the interface it
    // came in on, where the socket reports it, else 0.
    virtual ssize_t Next(unsigned char* into, unsigned long room, bool dontWait,
                         unsigned char** data, sockaddr_in* sender, unsigned* arrival) = 0;
};

// One socket. Gathering reads each datagram straight into place. With a
// callback each is handed on alone, so what is queued is read a batch at a
// time and handed on one by one as if it had been read alone. Should the
// receive end inside a batch, the rest of the batch is dropped where it
// would have stayed unread in the socket; the discovery, the one receive
// with a callback, closes its socket right after.
class SocketReader : public DatagramSource {
public:
    SocketReader(int fd, unsigned long capacity, bool batched);
    int Wait(const timespec& wake) override;
    ssize_t Next(unsigned char* into, unsigned long room, bool dontWait, unsigned char** data,
                 sockaddr_in* sender, unsigned* arrival) override;

private:
    int fd_;
    std::unique_ptr<DatagramBatch> batch_;
    unsigned next_ = 0;
    unsigned count_ = 0;
};

// Several sockets whose datagrams are one stream, handed on in the order
// they reached the host, each a couple of milliseconds after it was read.
class GroupReader : public DatagramSource {
public:
    GroupReader(const std::vector<int>& fds, unsigned long capacity);
    int Wait(const timespec& wake) override;
    ssize_t Next(unsigned char* into, unsigned long room, bool dontWait, unsigned char** data,
                 sockaddr_in* sender, unsigned* arrival) override;

private:
    // Batches a pass takes from one socket, so that passes stay short and
    // the replies read are judged while more come in; a socket left with
    // more is read on by the next pass.
    static constexpr unsigned kMostBatchesPerPass = 4;
    // Reads what every socket holds, and notes when each was seen empty.
    void ReadPass();
    // Reads one socket, noting when it was seen empty if it was.
    void ReadSocket(size_t socket);

    std::vector<pollfd> polls_;
    std::vector<int64_t> seenEmptyNs_;  // by socket
    DatagramBatch batch_;
    ArrivalOrder order_;
    int failure_ = 0;  // errno of a failed read, handed on after what came before it
};
