#include "DriverLog.h"

namespace chroma {

// Debug is off unless a rule switches it on.
Q_LOGGING_CATEGORY(lcDriver, "chroma.driver", QtInfoMsg)

}  // namespace chroma
