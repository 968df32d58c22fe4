// The empty common base and the dotted-text conversion of an address.
#include "BCCommon.h"

#include <arpa/inet.h>
#include <netinet/in.h>

BCCommon::BCCommon() {}

BCCommon::~BCCommon() {}

char* inet_ltoa(uint32_t address)
{
    in_addr in;
    in.s_addr = address;
    return inet_ntoa(in);
}
