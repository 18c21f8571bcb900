#pragma once

#include <QObject>
#include <QTimer>

// A blinking caret repaints twice a second for as long as the program runs.
// As on the usual Linux desktops, it stops blinking (and stays visible) once
// the user has given no input for a while, and blinks again at the next key
// or click. Installed on the application.
class CaretBlink : public QObject {
    Q_OBJECT
public:
    explicit CaretBlink(int idleMs = 10000, QObject *parent = nullptr);
    ~CaretBlink() override;

    bool isBlinking() const { return m_flashTime == 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stop();
    // Editors follow the application's flash time as it changes.
    void resume();

    QTimer m_idle;
    // The flash time put aside while the caret stands still; 0 while it blinks.
    int m_flashTime = 0;
};
