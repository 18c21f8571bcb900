/*
 * Keeps one handler for the whole program and forwards requests to it, ignoring them while none is
 * set.
 */
#include "HelpRequest.h"

#include <utility>

namespace HelpRequest {

namespace {
Handler &handler()
{
    static Handler h;
    return h;
}
} // namespace

void setHandler(Handler h) { handler() = std::move(h); }

void show(int command, int context)
{
    if (handler())
        handler()(command, context);
}

} // namespace HelpRequest
