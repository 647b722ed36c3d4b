// The words of the routing actions (types 0 to 24): the routing list's
// "Action" column shows them, and so does the report of routings a paste
// sent to the end.
#pragma once

namespace duvodi::routing {

// Empty for a type outside the range.
const char* ActionText(int type);

}  // namespace duvodi::routing
