/*
 * Builds the host widget and its device panel, which Qt deletes along with it.
 */
#include "frmAlsDrv.h"

namespace chroma {

frmAlsDrv::frmAlsDrv(DriverPlatform platform, QWidget* parent)
    : QWidget(parent), control_(new ucALSusb(std::move(platform), this)) {
    setObjectName(QStringLiteral("frmAlsDrv"));
    control_->setObjectName(QStringLiteral("ucALSusb1"));
}

}  // namespace chroma
