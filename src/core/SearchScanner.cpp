#include "SearchScanner.h"

void SearchScanner::toUpperInPlace(QString &s)
{
    char16_t *p = reinterpret_cast<char16_t *>(s.data());
    const qsizetype n = s.size();
    // ASCII letters first, without a branch (the compiler makes it a vector
    // loop); the rest of the characters only when there are any.
    char16_t seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        seen |= u;
        p[i] = char16_t(u - (char16_t(u - u'a') < 26 ? 32 : 0));
    }
    if (seen < 0x80)
        return;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80)
            p[i] = QChar(p[i]).toUpper().unicode();
    }
}

bool SearchScanner::isWordChar(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
