#include "DocumentText.h"

namespace DocumentText {

namespace {

constexpr char16_t Special[] = {u'\u2029', u'\uFDD0', u'\uFDD1'};
// Low surrogates: alone they are no character, so nothing else can mean them.
constexpr char16_t StandIn[] = {u'\xDC00', u'\xDC01', u'\xDC02'};
constexpr int Count = 3;

int specialIndex(char16_t c)
{
    for (int i = 0; i < Count; ++i)
        if (c == Special[i])
            return i;
    return -1;
}

int standInIndex(char16_t c, char16_t before)
{
    // After a high surrogate it is the second half of a real character.
    if (c < StandIn[0] || c > StandIn[Count - 1] || QChar::isHighSurrogate(before))
        return -1;
    return c - StandIn[0];
}

} // namespace

QString toDocument(QString text)
{
    const qsizetype n = text.size();
    const QChar *in = text.constData();
    qsizetype i = 0;
    while (i < n && specialIndex(in[i].unicode()) < 0)
        ++i;
    if (i == n)
        return text;
    QChar *d = text.data();
    for (; i < n; ++i)
        if (const int k = specialIndex(d[i].unicode()); k >= 0)
            d[i] = QChar(StandIn[k]);
    return text;
}

QString fromDocument(QString raw)
{
    const qsizetype n = raw.size();
    const QChar *in = raw.constData();
    qsizetype i = 0;
    // Most texts have line breaks; the rare ones without any stay shared.
    while (i < n && in[i].unicode() != 0x2029 && !(in[i].isLowSurrogate() && in[i].unicode() <= StandIn[Count - 1]))
        ++i;
    if (i == n)
        return raw;
    QChar *d = raw.data();
    char16_t before = i > 0 ? d[i - 1].unicode() : 0;
    for (; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c == 0x2029)
            d[i] = QLatin1Char('\n');
        else if (const int k = standInIndex(c, before); k >= 0)
            d[i] = QChar(Special[k]);
        before = c;
    }
    return raw;
}

QChar fromDocument(QChar ch, QChar before)
{
    if (ch.unicode() == 0x2029)
        return QLatin1Char('\n');
    const int k = standInIndex(ch.unicode(), before.unicode());
    return k >= 0 ? QChar(Special[k]) : ch;
}

} // namespace DocumentText
