#include "EepromLog.h"

namespace chroma {

// Debug (the page traffic) is off unless a rule switches it on.
Q_LOGGING_CATEGORY(lcEeprom, "chroma.eeprom", QtInfoMsg)

}  // namespace chroma
