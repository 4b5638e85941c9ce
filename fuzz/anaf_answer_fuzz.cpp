// Feeds arbitrary bodies to the readers of ANAF's answers and to the answer
// date conversion. The only failures allowed are vx::Error with a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "anaf/anafanswer.h"
#include "onlyvxerrors.h"

using vx::fuzz::ErrorText;
using vx::fuzz::expectOnlyVxErrors;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QString::fromUtf8 turns invalid bytes into replacement characters, so every reader below
    // gets well-formed text of any shape.
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString msg = QStringLiteral("(Fuzz) Eroare la parsare Json");

    expectOnlyVxErrors([&] { vx::anaf::readActionAnswer(body, msg, true); });
    expectOnlyVxErrors([&] { vx::anaf::readStateAnswer(body, msg); });
    // The message list may pass on ANAF's own error text, which can be empty, so an empty message
    // is allowed here only.
    expectOnlyVxErrors([&] { vx::anaf::readMessageList(body); }, ErrorText::MayBeEmpty);
    expectOnlyVxErrors([&] {
        const vx::anaf::AnswerObject a = vx::anaf::AnswerObject::parse(body, msg);
        // The empty name is probed too; for each name, text and jsonText must both be present
        // exactly when has reports the field.
        for (const char* name : {"dateResponse", "ExecutionStatus", "index_incarcare", "UIT", "Errors", "stare",
                                 "mesaje", "eroare", ""}) {
            const QString n = QString::fromLatin1(name);
            const std::optional<QString> text = a.text(n);
            const std::optional<QString> json = a.jsonText(n);
            if (text.has_value() != json.has_value() || text.has_value() != a.has(n))
                std::abort();
            // arrayElements only has to return or raise vx::Error; its result is not checked.
            a.arrayElements(n);
        }
    });
    expectOnlyVxErrors([&] {
        // A returned date must be valid with zero seconds, so an unreadable body has to raise
        // rather than give an invalid date.
        const QDateTime d = vx::anaf::dateResposeToDate(body);
        if (!d.isValid() || d.time().second() != 0)
            std::abort();
    });
    return 0;
}
