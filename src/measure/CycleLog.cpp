#include "CycleLog.h"

#include "Steps.h"

namespace chroma {

// Debug is off unless a rule switches it on.
Q_LOGGING_CATEGORY(lcCycle, "chroma.cycle", QtInfoMsg)

namespace {
void warnStepFailed(const char* what) {
    qCWarning(lcCycle, "step skipped: %s", what);
}
}  // namespace

void logStepFailures() {
    stepFailureHook() = &warnStepFailed;
}

}  // namespace chroma
