#pragma once
// The main window's logging category, chroma.cycle: the measuring cycle and
// start-up, and the failures their steps skip.

#include <QLoggingCategory>

namespace chroma {

Q_DECLARE_LOGGING_CATEGORY(lcCycle)

// Points the steps' failure hook (Steps.h) at chroma.cycle, so that a step
// that fails leaves a warning with the exception's text.
void logStepFailures();

}  // namespace chroma
