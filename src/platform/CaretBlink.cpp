/*
 * Watches every event of the application and restarts a single-shot timer at each key, mouse
 * press, wheel turn or input-method event. When the timer runs out, stop() puts the flash time
 * aside and sets it to 0, until the next such event calls resume().
 */
#include "CaretBlink.h"

#include <QApplication>
#include <QEvent>

CaretBlink::CaretBlink(int idleMs, QObject *parent)
    : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, &CaretBlink::stop);
    qApp->installEventFilter(this);
    m_idle.start();
}

CaretBlink::~CaretBlink()
{
    if (m_flashTime != 0)
        QApplication::setCursorFlashTime(m_flashTime);
}

bool CaretBlink::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
        if (m_flashTime != 0)
            resume();
        m_idle.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretBlink::stop()
{
    const int flashTime = QApplication::cursorFlashTime();
    // Nothing blinks already, and m_flashTime must stay 0 so that resume() is not called.
    if (flashTime <= 0)
        return;
    m_flashTime = flashTime;
    QApplication::setCursorFlashTime(0);
}

void CaretBlink::resume()
{
    QApplication::setCursorFlashTime(m_flashTime);
    m_flashTime = 0;
}
