#include "acquisition/FrmMultiBuf.h"

#include <QCloseEvent>
#include <QColor>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "common/Volts.h"
#include "console/ProgramFont.h"
#include "console/Twips.h"
#include "console/UserMessage.h"

namespace kx {
namespace {

// Start's values. The block is ChanCount x ScanCount = 800 samples, channel
// interleaved; the driver holds DrvBufCount blocks before it loses any.
constexpr int16_t kDrvBufCount = 10;
constexpr int32_t kScanCount = 200;
constexpr int16_t kStartArg3 = 0;
constexpr int16_t kChanCount = 4;
constexpr int32_t kScanRate = 1000;
constexpr int32_t kStartArg6 = 0;
constexpr int16_t kStartArg7 = 1;

// The ring holds this many blocks; set on each opening.
constexpr int16_t kRingBlocks = 20;

const QString kLblADDesign = QStringLiteral("0.000");

QString qs(const std::string& s) { return QString::fromStdString(s); }

void setAutoSizedText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

} // namespace

FrmMultiBuf::FrmMultiBuf(DllDef& acq, AcquisitionState& state, QWidget* parent)
    : QWidget(parent), acq_(acq), state_(state)
{
    setObjectName(QStringLiteral("FrmMultiBuf"));
    setWindowTitle(QStringLiteral("多缓冲区采集方式"));
    setFont(programFont());
    createControls();
    wireControls();
}

FrmMultiBuf::~FrmMultiBuf() = default;

void FrmMultiBuf::createControls()
{
    setGeometry(twipsRect(this, 6528, 1416, 3576, 4788));
    setFixedSize(size());

    auto button = [this](const char* name, const QString& text, int l, int t, int w, int h) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twipsRect(this, l, t, w, h));
        b->setAutoDefault(true); // Enter on a focused button clicks it
        return b;
    };
    auto label = [this](const QString& name, const QString& text, int l, int t, int w, int h) {
        auto* lbl = new QLabel(text, this);
        lbl->setObjectName(name);
        lbl->setGeometry(twipsRect(this, l, t, w, h));
        return lbl;
    };

    cmdStart = button("cmdStart", QStringLiteral("开始采集"), 360, 3960, 936, 444);
    cmdExit = button("cmdExit", QStringLiteral("退出"), 1848, 3936, 936, 444);

    TimerAD = new QTimer(this);
    TimerAD->setObjectName(QStringLiteral("TimerAD"));
    TimerAD->setInterval(500);

    const int tops[] = {480, 840, 1320, 1800};
    for (size_t c = 0; c < 4; ++c) {
        QLabel* name = label(QStringLiteral("Label1_%1").arg(c), QStringLiteral("通道%1:").arg(c + 1), 600, tops[c],
                             552, 180);
        name->setAutoFillBackground(false); // lets the window show through
        name->adjustSize();
        Label1[c] = name;

        QLabel* value = label(QStringLiteral("lblAD_%1").arg(c), kLblADDesign, 1800, tops[c], 576, 180);
        QPalette pal = value->palette();
        pal.setColor(QPalette::Window, QColor(255, 192, 128));
        value->setPalette(pal);
        value->setAutoFillBackground(true);
        lblAD[c] = value;
    }

    Label4 = label(QStringLiteral("Label4"), QStringLiteral("接收数据块数:"), 240, 2400, 1176, 180);
    lblBlock = label(QStringLiteral("lblBlock"), QStringLiteral("Label2"), 1920, 2400, 576, 180);
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("缓冲区指针:"), 240, 2760, 996, 180);
    lblptr = label(QStringLiteral("lblptr"), QStringLiteral("Label3"), 1920, 2760, 576, 180);
    for (QLabel* l : {Label4, lblBlock, Label5, lblptr}) l->adjustSize();

    // Only the buttons take the focus; Exit comes first and holds it on opening.
    setTabOrder(cmdExit, cmdStart);
    cmdExit->setFocus();
}

void FrmMultiBuf::wireControls()
{
    connect(cmdStart, &QPushButton::clicked, this, &FrmMultiBuf::onCmdStartClicked);
    connect(cmdExit, &QPushButton::clicked, this, &FrmMultiBuf::onCmdExitClicked);
    connect(TimerAD, &QTimer::timeout, this, &FrmMultiBuf::onTimerADTimeout);
}

void FrmMultiBuf::restoreDesignTexts()
{
    setAutoSizedText(lblBlock, QStringLiteral("Label2"));
    setAutoSizedText(lblptr, QStringLiteral("Label3"));
    for (QLabel* value : lblAD) value->setText(kLblADDesign);
}

void FrmMultiBuf::showFromMainWindow()
{
    if (isVisible()) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        return;
    }
    // Closed or never opened: the window opens as new.
    restoreDesignTexts();
    load();
    show();
    activateWindow();
    cmdExit->setFocus();
}

void FrmMultiBuf::load()
{
    state_.RingBlocks = kRingBlocks;
    state_.RingPtr = 0;
    BlockCount = 0;
    acq_.Initial(0x140, 5, 0, 0);
}

void FrmMultiBuf::stopIfAcquiring()
{
    if (TimerAD->isActive()) acq_.StopIntr();
}

void FrmMultiBuf::onCmdStartClicked()
{
    // A running acquisition is stopped before the driver is started again.
    if (TimerAD->isActive()) acq_.StopIntr();

    state_.DrvBufCount = kDrvBufCount;
    state_.ScanCount = kScanCount;
    state_.StartArg3 = kStartArg3;
    state_.ChanCount = kChanCount;
    state_.StartArg5 = kScanRate;
    state_.StartArg6 = kStartArg6;
    state_.StartArg7 = kStartArg7;

    // Both arrays begin zero-filled on every Start. The ring has one element
    // more than its blocks fill; it is never written.
    state_.BlockBuf.assign(static_cast<size_t>(kBlockBufElements), 0);
    const int32_t ringLast = int32_t{state_.ChanCount} * state_.ScanCount * state_.RingBlocks;
    state_.RingBuf.assign(static_cast<size_t>(ringLast) + 1, 0);

    acq_.StartIntr(state_.DrvBufCount, state_.ScanCount, state_.StartArg3, state_.ChanCount, state_.StartArg5,
                   state_.StartArg6, state_.StartArg7);
    TimerAD->start();
}

void FrmMultiBuf::onCmdExitClicked()
{
    acq_.StopIntr();
    close(); // the close handler stops the driver once more
}

void FrmMultiBuf::closeEvent(QCloseEvent* event)
{
    acq_.StopIntr();
    TimerAD->stop();
    if (lossBox_) lossBox_->close(); // the warning goes with its window
    event->accept();                 // a close is never refused
}

void FrmMultiBuf::warnDataLost()
{
    if (lossBox_ && lossBox_->isVisible()) return;
    // Modal to this window but not blocking: the ticks go on draining while
    // the user reads it, so the warning itself costs no further blocks.
    lossBox_ = showUserMessage(this, QStringLiteral("数据丢失"));
}

void FrmMultiBuf::onTimerADTimeout()
{
    const int16_t n = acq_.QueryBuf();
    if (n > state_.DrvBufCount) warnDataLost();

    // A negative count is a driver fault, not blocks: nothing is drained or counted.
    if (n > 0) {
        drainBlocks(acq_, state_, n);
        BlockCount += n;
    }
    setAutoSizedText(lblBlock, qs(counterText(BlockCount)));
    setAutoSizedText(lblptr, qs(counterText(state_.RingPtr)));

    if (n < 1) return; // the channel labels keep the last block's means
    averageChannels(state_, channels_);
    for (size_t c = 0; c < lblAD.size(); ++c) lblAD[c]->setText(qs(formatVolts(channels_.ChanVolt[c])));
}

} // namespace kx
