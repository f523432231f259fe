#include "console.h"

#include <clocale>

namespace velqo::cli {

// A terminal here takes the locale's encoding, UTF-8 in every locale the tool is run in.
void useUtf8Console() {}

void useCMessages() {
    std::setlocale(LC_MESSAGES, "C");
}

} // namespace velqo::cli
