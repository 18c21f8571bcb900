#include "KeyboardState.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace KeyboardState {

Locks locks()
{
    Locks result;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return result;
    xcb_connection_t *c = x11->connection();
    xcb_get_keyboard_control_reply_t *reply =
        xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr);
    if (!reply)
        return result;
    // The X server numbers its indicators from 1: Caps Lock 1, Num Lock 2.
    result.capsLock = reply->led_mask & 0x1;
    result.numLock = reply->led_mask & 0x2;
    free(reply);
    return result;
}

} // namespace KeyboardState
