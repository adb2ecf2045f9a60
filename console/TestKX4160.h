#pragma once
// The main window: the test console for one KX4160 card.
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "driver/CardDriver.h"
#include "driver/CardOps.h"

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScreen;
class QTimer;

namespace kx {

struct AcquisitionState;
class DigitalBitsPanel;
class FrmMultiBuf;

class TestKX4160 : public QWidget {
    Q_OBJECT
public:
    TestKX4160(CardDriver driver, AcquisitionState& acquisition, QWidget* parent = nullptr);
    ~TestKX4160() override;

    // The card's base address as the console currently knows it.
    int32_t ioBase() const { return IOBase; }

    // Moves the window to its design place on `screen` (its own when null),
    // or inside it where the window would not fit there. The window is
    // placed on its own screen when made.
    void placeOn(QScreen* screen);
    // Where the per-bit view is, in screen coordinates: the acquisition
    // window opens clear of it where the screen has room.
    QRect bitsPanelOnScreen() const;

    // The acquisition window, once the A/D button has made it.
    FrmMultiBuf* acquisitionWindow() const { return frmMultiBuf_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* area_ = nullptr; // holds every control, in a scroll area
    void createControls();
    void wireControls();
    void load();

    void onCmdIOBaseClicked();
    void onCmdOutputClicked();
    void onCmdOutBitClicked(int bit);
    void onTimer1Timeout();
    void onCmdClkClicked();
    void onCMDDA0Clicked();
    void onCMDDA1Clicked();
    void onCmdADClicked();
    void onCommandExitClicked();

    // IOBase <- the hex field value of txtIOBase; a box above FFFF leaves no base (0).
    void rereadIOBase();
    // False, after telling the user, when IOBase is no card's base (isCardBase).
    bool requireIOBase();
    // Reads a D/A channel's box and writes the channel, or refuses the value.
    void writeDa(QLineEdit* box, const char* name, card::DaChannel channel);
    void refuse(const QString& text);

    CardDriver driver_;
    AcquisitionState& acquisition_;
    std::unique_ptr<FrmMultiBuf> frmMultiBuf_;

    int32_t IOBase = 0;
    int CardNo = 0; // the card of the last lookup, which a recording names

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    std::array<QLabel*, 11> Label3{};
    QLineEdit* txtCardNo = nullptr;
    QLineEdit* txtIOBase = nullptr;
    QPushButton* cmdIOBase = nullptr;
    QTimer* Timer1 = nullptr;
    QLineEdit* txtOutput0 = nullptr;
    QPushButton* cmdOutput = nullptr;
    QLineEdit* txtInput0 = nullptr;
    QLineEdit* txtClkOutput = nullptr;
    QPushButton* cmdClk = nullptr;
    QLineEdit* TXTDA0 = nullptr;
    QPushButton* CMDDA0 = nullptr;
    QLineEdit* TXTDA1 = nullptr;
    QPushButton* CMDDA1 = nullptr;
    QPushButton* cmdAD = nullptr;
    QPushButton* Command_exit = nullptr;

    // Beside the designed window: the digital port bit by bit.
    DigitalBitsPanel* fraBits = nullptr;
};

} // namespace kx
