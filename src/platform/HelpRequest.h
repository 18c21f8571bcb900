#pragma once

#include <functional>

// Where help requests end up: the help viewer installs itself here.
namespace HelpRequest {

using Handler = std::function<void(int command, int context)>;

void setHandler(Handler h);
// Command 1 shows the topic of a context, 15 the contents, 257 the keyword index.
void show(int command, int context);

} // namespace HelpRequest
