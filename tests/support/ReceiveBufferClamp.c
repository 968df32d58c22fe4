/* Preloaded into a program under test (LD_PRELOAD), this makes every socket
 * receive buffer it asks for small, as if net.core.rmem_max were tiny for
 * that program alone: a burst of answers then overflows the search's
 * buffers, and a test can see what the program does with answers it lost.
 *
 *   QVF_TEST_RECEIVE_BUFFER=BYTES   the most SO_RCVBUF may ask for (2048
 *                                   when unset); SO_RCVBUFFORCE is refused
 *                                   as for a program without privilege.
 *
 * Under AddressSanitizer the program needs ASAN_OPTIONS with
 * verify_asan_link_order=0, since this library comes before the runtime. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/socket.h>

typedef int (*SetSockOpt)(int, int, int, const void*, socklen_t);

static int MostBytes(void)
{
    const char* text = getenv("QVF_TEST_RECEIVE_BUFFER");
    long bytes = text ? strtol(text, NULL, 10) : 2048;
    return bytes > 0 && bytes < 0x7FFFFFFF ? (int)bytes : 2048;
}

int setsockopt(int fd, int level, int name, const void* value, socklen_t length)
{
    static SetSockOpt real;
    if (!real)
        real = (SetSockOpt)dlsym(RTLD_NEXT, "setsockopt");
    if (level == SOL_SOCKET && name == SO_RCVBUFFORCE) {
        errno = EPERM;
        return -1;
    }
    if (level == SOL_SOCKET && name == SO_RCVBUF && value && length >= sizeof(int)) {
        int bytes = *(const int*)value;
        int most = MostBytes();
        if (bytes > most)
            return real(fd, level, name, &most, sizeof most);
    }
    return real(fd, level, name, value, length);
}
