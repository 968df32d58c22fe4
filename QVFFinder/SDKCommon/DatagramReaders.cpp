// Reading one socket, or a group of them in arrival order.
#include "DatagramReaders.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace {

int64_t MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t NsOf(const timespec& span)
{
    return static_cast<int64_t>(span.tv_sec) * 1000000000LL + span.tv_nsec;
}

timespec SpanOf(int64_t ns)
{
    ns = std::max<int64_t>(ns, 0);
    timespec span;
    span.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    span.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return span;
}

}  // namespace

SocketReader::SocketReader(int fd, unsigned long capacity, bool batched)
    : fd_(fd), batch_(batched ? new DatagramBatch(capacity) : nullptr)
{
}

int SocketReader::Wait(const timespec& wake)
{
    pollfd pfd = {fd_, POLLIN | POLLPRI, 0};
    return ppoll(&pfd, 1, &wake, nullptr);
}

ssize_t SocketReader::Next(unsigned char* into, unsigned long room, bool dontWait,
                           unsigned char** data, sockaddr_in* sender, unsigned* arrival)
{
    *arrival = 0;
    if (!batch_) {
        socklen_t senderLen = sizeof *sender;
        *data = into;
        return recvfrom(fd_, into, room, dontWait ? MSG_DONTWAIT : 0,
                        reinterpret_cast<sockaddr*>(sender), &senderLen);
    }
    if (next_ == count_) {
        int got = batch_->Read(fd_, dontWait);
        next_ = 0;
        count_ = got > 0 ? static_cast<unsigned>(got) : 0;
        if (got <= 0)
            return -1;
    }
    *data = batch_->Data(next_);
    *sender = batch_->Sender(next_);
    *arrival = batch_->Arrival(next_);
    return static_cast<ssize_t>(batch_->Length(next_++));
}

GroupReader::GroupReader(const std::vector<int>& fds, unsigned long capacity)
    : seenEmptyNs_(fds.size(), 0), batch_(capacity)
{
    for (int fd : fds)
        polls_.push_back(pollfd{fd, POLLIN | POLLPRI, 0});
}

int GroupReader::Wait(const timespec& wake)
{
    const int64_t end = MonotonicNs() + NsOf(wake);
    for (;;) {
        if (failure_ || order_.FrontReady(MonotonicNs()))
            return 1;
        if (order_.Empty()) {
            timespec wait = SpanOf(end - MonotonicNs());
            int ready = ppoll(polls_.data(), polls_.size(), &wait, nullptr);
            if (ready <= 0)
                return ready;
        } else {
            // Datagrams read wait out the settling time, past the wake-up
            // if need be (they came before it); what comes meanwhile queues
            // in the sockets and is read by the next pass, so a burst costs
            // a pass every few milliseconds rather than one per datagram.
            timespec until = SpanOf(order_.FrontReadyFrom());
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
            }
        }
        ReadPass();
    }
}

void GroupReader::ReadPass()
{
    // A socket that shows nothing at this look had nothing queued before it.
    int64_t looked = MonotonicNs();
    timespec now = {0, 0};
    int ready = ppoll(polls_.data(), polls_.size(), &now, nullptr);
    if (ready < 0)
        return;  // no pass: the next one reads what this one would have
    int64_t seenEmpty = INT64_MAX;
    for (size_t i = 0; i < polls_.size(); ++i) {
        if (ready == 0 || polls_[i].revents == 0)
            seenEmptyNs_[i] = looked;
        else
            ReadSocket(i);
        seenEmpty = std::min(seenEmpty, seenEmptyNs_[i]);
    }
    order_.PassDone(MonotonicNs(), seenEmpty);
}

void GroupReader::ReadSocket(size_t socket)
{
    for (unsigned batches = 0; batches < kMostBatchesPerPass; ++batches) {
        int64_t looked = MonotonicNs();
        int got = batch_.Read(polls_[socket].fd, true);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                seenEmptyNs_[socket] = looked;
            else if (errno != EINTR && !failure_)
                failure_ = errno;
            return;
        }
        for (unsigned i = 0; i < static_cast<unsigned>(got); ++i)
            order_.Add(batch_.Data(i), batch_.Length(i), batch_.Sender(i), batch_.Arrival(i),
                       batch_.StampNs(i));
        // Fewer than a batch: the socket ran empty during this read.
        if (got < static_cast<int>(DatagramBatch::kSize)) {
            seenEmptyNs_[socket] = looked;
            return;
        }
    }
}

ssize_t GroupReader::Next(unsigned char* into, unsigned long room, bool /*dontWait*/,
                          unsigned char** data, sockaddr_in* sender, unsigned* arrival)
{
    // Only what Wait made ready is handed on, so a blocking call has it too.
    if (!order_.FrontReady(MonotonicNs())) {
        errno = failure_ ? failure_ : EAGAIN;
        failure_ = 0;
        return -1;
    }
    *data = into;
    return static_cast<ssize_t>(order_.TakeFront(into, room, sender, arrival));
}
