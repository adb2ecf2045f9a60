#include "console/TestKX4160.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "acquisition/FrmMultiBuf.h"
#include "common/FieldValue.h"
#include "common/HexDisplay.h"
#include "common/Numeric.h"
#include "common/PortAddress.h"
#include "console/DigitalBitsPanel.h"
#include "ui/Controls.h"
#include "ui/HelpMenu.h"
#include "ui/ProgramFont.h"
#include "ui/ProgramIcon.h"
#include "ui/ScrollingArea.h"
#include "ui/Text.h"
#include "ui/Twips.h"
#include "ui/UserMessage.h"
#include "ui/WindowPlacement.h"

namespace kx {
namespace {

std::string textOf(const QLineEdit* box) { return box->text().toStdString(); }

// The designed client area is 5688 twips wide, at 600, 1644 on the screen;
// the per-bit view widens it to the right.
constexpr int kDesignLeft = 600, kDesignTop = 1644;
constexpr int kDesignWidth = 5688;
constexpr int kBitsLeft = 5760, kBitsTop = 1368, kBitsWidth = 4200, kBitsHeight = 1644;
// The smallest the window can be made: the base address and the digital I/O in view.
constexpr int kMinimumWidth = kDesignWidth, kMinimumHeight = 2400;

} // namespace

TestKX4160::TestKX4160(CardDriver driver, AcquisitionState& acquisition, QWidget* parent)
    : QWidget(parent), driver_(driver), acquisition_(acquisition)
{
    setObjectName(QStringLiteral("TestKX4160"));
    setWindowTitle(tr("KX4160测试程序"));
    setFont(programFont());
    setWindowIcon(programIcon());
    createControls();
    wireControls();
    load();
    Timer1->start(); // polls the digital input from creation on
}

TestKX4160::~TestKX4160() = default;

void TestKX4160::createControls()
{
    setGeometry(twipsRect(this, kDesignLeft, kDesignTop, kBitsLeft + kBitsWidth + 120, 4692));
    // On a screen smaller than the window at its scale, what does not fit scrolls.
    area_ = addScrollingArea(this);
    addHelpMenu(this);
    area_->setFixedSize(size());
    setMinimumSize(twipsRect(this, 0, 0, kMinimumWidth, kMinimumHeight).size());
    QWidget* area = area_;
    placeOn(nullptr);

    auto label = [this](QWidget* parent, int index, const QString& text, int l, int t, int w, int h,
                        bool autoSize = true) {
        QLabel* lbl = makeLabel(parent, QStringLiteral("Label3_%1").arg(index), text, l, t, w, h);
        if (autoSize)
            lbl->adjustSize();
        else
            lbl->setWordWrap(true);
        Label3[static_cast<size_t>(index)] = lbl;
    };

    Frame1 = makeFrame(area, "Frame1", tr("基地址"), 120, 120, 5412, 1212);
    label(Frame1, 0, tr("卡号"), 480, 240, 360, 180);
    label(Frame1, 1, tr("基地址"), 1320, 240, 540, 180);
    txtCardNo = makeTextBox(Frame1, "txtCardNo", QStringLiteral("1"), 600, 480, 252, 372);
    txtIOBase = makeTextBox(Frame1, "txtIOBase", QStringLiteral("E00d"), 1200, 480, 852, 372);
    cmdIOBase = makeButton(Frame1, "cmdIOBase", tr("得到板卡的基地址"), 2520, 360, 1692, 372);
    label(Frame1, 2, tr("求基地址前,必须用软件BoardSet.exe设定各个板卡的卡号"), 600, 960, 4572, 180);
    Timer1 = new QTimer(Frame1);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);

    Frame2 = makeFrame(area, "Frame2", tr("开关量"), 120, 1368, 5412, 756);
    label(Frame2, 3, tr("输出："), 480, 360, 540, 180);
    txtOutput0 = makeTextBox(Frame2, "txtOutput0", QStringLiteral("00"), 1080, 312, 612, 264);
    cmdOutput = makeButton(Frame2, "cmdOutput", tr("输出"), 1824, 264, 564, 372);
    label(Frame2, 10, tr("输入："), 2904, 336, 540, 180);
    txtInput0 = makeTextBox(Frame2, "txtInput0", QStringLiteral("Text1"), 3528, 312, 612, 264);

    Frame4 = makeFrame(area, "Frame4", tr("脉冲量"), 120, 2112, 5436, 660);
    label(Frame4, 4, tr("分频因子"), 576, 216, 720, 180);
    txtClkOutput = makeTextBox(Frame4, "txtClkOutput", QStringLiteral("10"), 1416, 168, 612, 264);
    cmdClk = makeButton(Frame4, "cmdClk", tr("时钟输出"), 2184, 168, 972, 372);
    label(Frame4, 5, tr("输出后,应该在J1的20,23上有脉冲频率输出"), 3264, 168, 1956, 444, false);

    Frame5 = makeFrame(area, "Frame5", tr(" D/A输出"), 96, 2736, 5460, 1476);
    label(Frame5, 7, tr("DA0数值(0-FFF)"), 96, 432, 1320, 180);
    TXTDA0 = makeTextBox(Frame5, "TXTDA0", QStringLiteral("800"), 1536, 384, 612, 264);
    CMDDA0 = makeButton(Frame5, "CMDDA0", tr("DA0输出"), 2208, 336, 972, 372);
    label(Frame5, 6, tr("在J2的28输出"), 3336, 336, 1104, 180);
    label(Frame5, 8, tr("DA1数值(0-FFF)"), 96, 936, 1320, 180);
    TXTDA1 = makeTextBox(Frame5, "TXTDA1", QStringLiteral("800"), 1584, 912, 612, 264);
    CMDDA1 = makeButton(Frame5, "CMDDA1", tr("DA1输出"), 2256, 888, 972, 372);
    label(Frame5, 9, tr("在J2的29输出"), 3432, 1032, 1104, 180);

    cmdAD = makeButton(area, "cmdAD", tr("A/D"), 120, 4344, 996, 300);
    Command_exit = makeButton(area, "Command_exit", tr("Exit"), 4560, 4296, 972, 276);

    auto* rule = new QFrame(area); // sets the per-bit view off from the designed window
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(twipsRect(area, kDesignWidth - 60, 120, 60, 4692 - 240));
    fraBits = new DigitalBitsPanel(area);
    fraBits->setTwipsGeometry(kBitsLeft, kBitsTop, kBitsWidth, kBitsHeight);

    // Tab order of the controls that take the focus, as designed; Exit first,
    // so it holds the focus when the window opens and Enter or Space ends the
    // program. The per-bit toggles follow the designed controls, bit 7 first
    // as they read, for users without a mouse.
    std::vector<QWidget*> order = {Command_exit, txtCardNo, txtIOBase, cmdIOBase, cmdOutput, txtOutput0, cmdClk,
                                   txtClkOutput, TXTDA0,   CMDDA0,    TXTDA1,   CMDDA1,    txtInput0,  cmdAD};
    for (int b = DigitalBitsPanel::kBits - 1; b >= 0; --b) order.push_back(fraBits->toggle(b));
    for (size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
    Command_exit->setFocus();
}

void TestKX4160::placeOn(QScreen* screen)
{
    const QScreen* on = screen ? screen : this->screen();
    const QSize whole = wholeSize(this, area_->size(), on->availableGeometry().marginsRemoved(frameMarginsOf(this)).size());
    setMaximumSize(whole);
    resize(whole);
    placeOnScreen(this, QPoint(twipsToPixels(kDesignLeft, logicalDpiX()), twipsToPixels(kDesignTop, logicalDpiY())),
                  {}, screen);
}

QRect TestKX4160::bitsPanelOnScreen() const { return QRect(fraBits->mapToGlobal(QPoint(0, 0)), fraBits->size()); }

void TestKX4160::wireControls()
{
    connect(cmdIOBase, &QPushButton::clicked, this, &TestKX4160::onCmdIOBaseClicked);
    connect(cmdOutput, &QPushButton::clicked, this, &TestKX4160::onCmdOutputClicked);
    connect(fraBits, &DigitalBitsPanel::outputBitClicked, this, &TestKX4160::onCmdOutBitClicked);
    connect(Timer1, &QTimer::timeout, this, &TestKX4160::onTimer1Timeout);
    connect(cmdClk, &QPushButton::clicked, this, &TestKX4160::onCmdClkClicked);
    connect(CMDDA0, &QPushButton::clicked, this, &TestKX4160::onCMDDA0Clicked);
    connect(CMDDA1, &QPushButton::clicked, this, &TestKX4160::onCMDDA1Clicked);
    connect(cmdAD, &QPushButton::clicked, this, &TestKX4160::onCmdADClicked);
    connect(Command_exit, &QPushButton::clicked, this, &TestKX4160::onCommandExitClicked);
}

void TestKX4160::load() { onCmdIOBaseClicked(); }

void TestKX4160::closeEvent(QCloseEvent* event)
{
    Timer1->stop(); // the poll ends with the window; the program goes on while another window is open
    event->accept();
}

void TestKX4160::refuse(const QString& text) { showUserMessage(this, text); }

void TestKX4160::onCmdIOBaseClicked()
{
    const std::optional<int16_t> card = cardNumberValue(textOf(txtCardNo));
    if (!card) {
        refuse(tr("卡号“%1”无效：卡号应为 -32768 到 32767 之间的数。").arg(txtCardNo->text()));
        return;
    }
    auto b = static_cast<int16_t>(IOBase);
    int16_t spare = 0;
    const int32_t ok = driver_.slotScan.GetIOBaseByCardNo(*card, &b, &spare);
    IOBase = b; // also when nothing was found: whatever the locator left there
    CardNo = *card;
    txtIOBase->setText(ok != 0 ? qs(hexDisplay(b)) : QStringLiteral("NO"));
    if (frmMultiBuf_) frmMultiBuf_->setCardInfo(CardNo, IOBase);
}

void TestKX4160::rereadIOBase()
{
    const std::optional<int16_t> base = hexFieldValue(textOf(txtIOBase));
    IOBase = base.value_or(0);
}

bool TestKX4160::requireIOBase()
{
    if (isCardBase(IOBase)) return true;
    // Ports below 0100 (0 + offset is the DMA controller), and those a base
    // near FFFF wraps to, belong to the PC's own devices, not to a card.
    refuse(tr("没有有效的基地址：板卡的端口须在 %1 之内（%2 以下是 PC 自身的设备）。请先用“得到板卡的基地址”找到板卡，"
              "或在基地址框中输入 %3 之间的十六进制数。")
               .arg(QStringLiteral("0100..FFFF"), QStringLiteral("0100"), qs(cardBaseRange())));
    return false;
}

void TestKX4160::onCmdOutputClicked()
{
    rereadIOBase();
    if (!requireIOBase()) return;
    const std::optional<int16_t> v = hexFieldValue(textOf(txtOutput0));
    if (!v) {
        refuse(tr("输出值“%1”无效：应为不大于 FFFF 的十六进制数。").arg(txtOutput0->text()));
        return;
    }
    card::writeDigitalOut(driver_.io, IOBase, *v); // the card keeps the low 8 bits
    fraBits->showWritten(static_cast<uint8_t>(*v & 0xFF));
}

void TestKX4160::onCmdOutBitClicked(int bit)
{
    // Refused as 输出 would refuse, before the box changes, so that box and
    // toggles stay in step; otherwise the flipped value goes into the box
    // (bits 8..15 kept) and is output exactly as a click on 输出 does.
    rereadIOBase();
    const std::optional<int16_t> v = hexFieldValue(textOf(txtOutput0));
    if (!isCardBase(IOBase) || !v) {
        fraBits->restoreToggles();
        onCmdOutputClicked(); // tells why, and writes nothing
        return;
    }
    txtOutput0->setText(qs(hexDisplay(static_cast<int16_t>(*v ^ (1 << bit)))));
    onCmdOutputClicked();
}

void TestKX4160::onTimer1Timeout()
{
    rereadIOBase();
    if (!isCardBase(IOBase)) return; // no card: no port access, and no message every 200 ms
    const uint8_t r = card::readDigitalIn(driver_.io, IOBase);
    txtInput0->setText(qs(hexDisplay(r)));
    fraBits->showRead(r); // what this poll read: no read of its own
}

void TestKX4160::onCmdClkClicked()
{
    // Uses IOBase as the last lookup or poll left it, without re-reading the box.
    if (!requireIOBase()) return;
    const std::optional<double> n = decimalFieldValue(textOf(txtClkOutput));
    const std::optional<ByteSplit> split = n ? byteSplit(*n) : std::nullopt;
    if (!split) {
        refuse(tr("分频因子“%1”无效：应为 0 到 65535 之间的数（0 即 65536）。").arg(txtClkOutput->text()));
        return;
    }
    card::clockOutput(driver_.io, IOBase, *split);
}

void TestKX4160::writeDa(QLineEdit* box, const char* name, card::DaChannel channel)
{
    rereadIOBase();
    if (!requireIOBase()) return;
    const std::optional<int16_t> v = hexFieldValue(textOf(box));
    const std::optional<ByteSplit> split = v ? byteSplit(*v) : std::nullopt;
    if (!split) {
        refuse(tr("%1数值“%2”无效：应为 0 到 7FFF 之间的十六进制数（D/A 量程 0-FFF）。")
                   .arg(QString::fromLatin1(name), box->text()));
        return;
    }
    card::writeDa(driver_.io, IOBase, channel, *split);
}

void TestKX4160::onCMDDA0Clicked() { writeDa(TXTDA0, "DA0", card::DaChannel::Da0); }

void TestKX4160::onCMDDA1Clicked() { writeDa(TXTDA1, "DA1", card::DaChannel::Da1); }

void TestKX4160::onCmdADClicked()
{
    if (!frmMultiBuf_) {
        frmMultiBuf_ = std::make_unique<FrmMultiBuf>(driver_.acq, acquisition_);
        frmMultiBuf_->setCardInfo(CardNo, IOBase);
    }
    frmMultiBuf_->showFromMainWindow(frameGeometry(), bitsPanelOnScreen());
}

void TestKX4160::onCommandExitClicked()
{
    // Ends the program at once, without the windows' close handling; only a
    // running acquisition is stopped, so the card is not left interrupting.
    if (frmMultiBuf_) frmMultiBuf_->stopIfAcquiring();
    QCoreApplication::exit(0);
}

} // namespace kx
