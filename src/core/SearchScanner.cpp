#include "SearchScanner.h"

void SearchScanner::toUpperInPlace(QString &s)
{
    QChar *p = s.data();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u < 0x80) {
            if (u >= 'a' && u <= 'z')
                p[i] = QChar(char16_t(u - 32));
        } else {
            p[i] = p[i].toUpper();
        }
    }
}

bool SearchScanner::isWordChar(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
