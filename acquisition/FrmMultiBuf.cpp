#include "acquisition/FrmMultiBuf.h"

namespace kx {

FrmMultiBuf::FrmMultiBuf(DllDef& acq, AcquisitionState& state, QWidget* parent)
    : QWidget(parent), acq_(acq), state_(state)
{
}

void FrmMultiBuf::showFromMainWindow() {}

void FrmMultiBuf::stopIfAcquiring() {}

} // namespace kx
