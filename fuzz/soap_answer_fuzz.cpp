// Feeds arbitrary answers to the SOAP envelope reader of the report client:
// the first byte picks the HTTP status, the rest is the body. A fault is read
// on as the report client reads it, with the message of its detail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "onlyvxerrors.h"
#include "platform/net/http.h"
#include "platform/soap/soap.h"
#include "services/quvwebreportservice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const int statuses[] = {200, 202, 400, 404, 500, 503};
    vx::net::HttpResponse resp;
    resp.protocol = QStringLiteral("HTTP/1.1");
    resp.status = statuses[data[0] % 6];
    resp.body = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    vx::fuzz::expectOnlyVxErrors([&] {
        try {
            const vx::soap::SoapResponse answer = vx::soap::readAnswer(resp, QStringLiteral("printDocNume"));
            if (!answer.operation) std::abort();
            answer.text("return");
            answer.bytes("return");
            answer.isNil("return");
        } catch (const vx::soap::SoapFault& fault) {
            const QuvWebReportService::Exception e(fault);
            if (e.message() != e.message_() || e.detail() != fault.detail() || e.faultCode() != fault.faultCode())
                std::abort();
            if (e.message_().isEmpty() && !fault.faultString().isEmpty())
                std::abort();  // the fault string stands in for a detail without message
        }
    });
    return 0;
}
