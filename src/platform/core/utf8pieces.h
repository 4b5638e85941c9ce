#pragma once
// A long text written as UTF-8 a piece at a time, so that its UTF-8 never
// stands whole beside it (a whole text's conversion first takes room for three
// bytes a character).
#include <algorithm>

#include <QByteArray>
#include <QStringView>

namespace vx {

// Calls `write` with the UTF-8 of `text`, `chars` characters at a time (one
// fewer where a surrogate pair would be cut), until `write` returns false;
// returns whether every piece was written.
template <class Write>
bool forEachUtf8Piece(QStringView text, qsizetype chars, Write write)
{
    while (!text.isEmpty()) {
        qsizetype n = std::min(chars, text.size());
        if (n > 1 && n < text.size() && text[n - 1].isHighSurrogate() && text[n].isLowSurrogate()) --n;
        if (!write(text.first(n).toUtf8())) return false;
        text = text.sliced(n);
    }
    return true;
}

}  // namespace vx
