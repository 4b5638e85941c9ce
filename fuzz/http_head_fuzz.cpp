// Feeds arbitrary answer heads, line by line, to the HTTP client's status
// line and header reader, then reads them as the callers do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
    vx::net::HttpResponse resp;
    for (QByteArray line : head.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        vx::net::readHeadLine(resp, line);
    }
    resp.body = head;
    resp.statusLine();
    vx::net::headerValue(resp.headers, QStringLiteral("Content-Type"));
    vx::net::decodeBody(resp);
    if (resp.headers.size() > head.count('\n') + 1)
        std::abort();
    return 0;
}
