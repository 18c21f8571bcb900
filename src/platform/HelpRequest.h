#pragma once

#include <functional>

// Where help requests end up: the help viewer installs itself here.
namespace HelpRequest {

// What a request asks for, numbered as the help viewer has always numbered it.
enum Command : int {
    ShowContext = 1,   // the topic of a context
    ShowContents = 15, // the contents
    ShowIndex = 257,   // the keyword index
};

using Handler = std::function<void(int command, int context)>;

void setHandler(Handler h);
void show(int command, int context);

} // namespace HelpRequest
