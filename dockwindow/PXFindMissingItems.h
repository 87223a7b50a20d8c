// Searching every ordinary dock for items whose files are gone.
#pragma once

#include "platform/core/Core.h"

// Marks missing each file item of the ordinary docks that no longer
// resolves (an item on a volume that is not mounted is not missing), then
// lets the user locate each missing item in turn (searched for first when
// the preferences say so); an item located is rebuilt from its file. The
// user's Stop ends the search. With nothing missing the user is told so.
OSStatus FindMissingItems();
