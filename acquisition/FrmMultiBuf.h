#pragma once
// The multi-buffer acquisition window. (Placeholder until the window lands.)
#include <QWidget>

#include "acquisition/AcquisitionState.h"
#include "driver/DllDef.h"

namespace kx {

class FrmMultiBuf : public QWidget {
    Q_OBJECT
public:
    FrmMultiBuf(DllDef& acq, AcquisitionState& state, QWidget* parent = nullptr);

    // The main window's A/D button: shows the window again if it is open,
    // otherwise opens it afresh (design texts, load handler).
    void showFromMainWindow();

    // The main window's Exit: stops a running acquisition before the program ends.
    void stopIfAcquiring();

private:
    DllDef& acq_;
    AcquisitionState& state_;
};

} // namespace kx
