#pragma once
// The one QApplication of the widget tests (offscreen platform, set by the
// test registration).

#include <QApplication>

namespace chroma::test {

inline QApplication& uiApp() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A fixture member declared before any widget member, so that the
// application exists when the widgets are made.
struct UiAppGuard {
    UiAppGuard() { uiApp(); }
};

}  // namespace chroma::test
