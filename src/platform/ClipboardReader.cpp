#include "ClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <new>

namespace {
const char kPasswordHint[] = "x-kde-passwordManagerHint";
}

ClipboardReader::ClipboardReader(QObject *parent)
    : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++gen; });
}

void ClipboardReader::readIfChanged()
{
    if (readGen == gen)
        return;
    readGen = gen;
    cachedText.clear();
    cachedSecret = false;
    try {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!data)
            return;
        cachedSecret = data->hasFormat(QLatin1String(kPasswordHint));
        if (data->hasText())
            cachedText = data->text();
    } catch (const std::bad_alloc &) {
        // A text too big to hold counts as no text.
        cachedText.clear();
    }
}

QString ClipboardReader::text()
{
    readIfChanged();
    return cachedText;
}

bool ClipboardReader::isSecret()
{
    readIfChanged();
    return cachedSecret;
}

QString ClipboardReader::grabbableText()
{
    readIfChanged();
    return cachedSecret ? QString() : cachedText;
}

void ClipboardReader::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void ClipboardReader::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}
