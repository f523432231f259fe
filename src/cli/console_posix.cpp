#include "console.h"

namespace velqo::cli {

// A terminal here takes the locale's encoding, UTF-8 in every locale the tool is run in.
void useUtf8Console() {}

} // namespace velqo::cli
