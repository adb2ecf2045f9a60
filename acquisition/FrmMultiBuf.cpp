#include "acquisition/FrmMultiBuf.h"

#include <QCloseEvent>
#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "acquisition/HistoryView.h"
#include "acquisition/RecordingControl.h"
#include "acquisition/SignalArea.h"
#include "common/Volts.h"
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

// The ring holds this many blocks; set on each opening.
constexpr int16_t kRingBlocks = 20;

const QString kLblADDesign = QStringLiteral("0.000");

// The designed client area: its place on the screen and its size. The signal
// area widens the window to the right, and the history of the means lies
// right of that; the window may be narrowed until the history is at its
// narrowest readable width. On a screen with too little room for that the
// history lies beneath the signal area instead, where that fits better.
constexpr int kDesignLeft = 6528, kDesignTop = 1416;
constexpr int kBaseWidth = 3576;
constexpr int kHistoryWidth = 6000;
constexpr int kHeight = 4788;
constexpr int kHistoryLeft = kBaseWidth + SignalArea::kWidth;
constexpr int kStackedHeight = 2 * kHeight - 60;

// What the window shows where the screen has less room than its controls
// take scrolls; it can be made as small as this (the run's buttons and the
// channels' volts still in view).
constexpr int kMinimumWidth = kBaseWidth, kMinimumHeight = 2400;

// The record button lies beneath the run figures, in line with the window's buttons.
constexpr int kRecordTop = 3936, kRecordWidth = 1176, kRecordHeight = 444;

void setAutoSizedText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

// A counter's new text; one that did not change keeps the size it was given.
void showCounter(QLabel* label, const QString& text)
{
    if (label->text() != text) setAutoSizedText(label, text);
}

} // namespace

FrmMultiBuf::FrmMultiBuf(DllDef& acq, AcquisitionState& state, QWidget* parent)
    : QWidget(parent), acq_(acq), state_(state)
{
    setObjectName(QStringLiteral("FrmMultiBuf"));
    setWindowTitle(tr("多缓冲区采集方式"));
    setFont(programFont());
    setWindowIcon(programIcon());
    area_ = addScrollingArea(this);
    addHelpMenu(this);
    area_->installEventFilter(this);
    createControls();
    signal_ = std::make_unique<SignalArea>(area_, kBaseWidth, kHeight);
    const int recordRight = signal_->runFiguresRight();
    recording_ = std::make_unique<RecordingControl>(this, area_, state_, recordRight - kRecordWidth, kRecordTop,
                                                    kRecordWidth, kRecordHeight);
    recording_->setRunRecord(&signal_->runRecord());
    historyRule_ = new QFrame(area_);
    historyRule_->setFrameShadow(QFrame::Sunken);
    history_ = new HistoryView(area_);
    arrangeFor(nullptr);
    chainAddedControls();
    wireControls();
}

bool FrmMultiBuf::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize && history_) layOutHistory();
    return QWidget::eventFilter(watched, event);
}

bool FrmMultiBuf::historyGoesBelow(const QSize& room) const
{
    const int dpiX = logicalDpiX(), dpiY = logicalDpiY();
    const QSize beside(twipsToPixels(kHistoryLeft + HistoryView::kMinimumWidth + 150, dpiX),
                       twipsToPixels(kHeight, dpiY));
    const QSize below(twipsToPixels(kHistoryLeft, dpiX), twipsToPixels(kStackedHeight, dpiY));
    auto fits = [&room](const QSize& s) { return s.width() <= room.width() && s.height() <= room.height(); };
    if (fits(beside)) return false;
    if (fits(below)) return true;
    // Neither fits: the one that leaves less of itself to scroll to.
    auto hidden = [&room](const QSize& s) {
        const QSize shown = s.boundedTo(room);
        return int64_t{s.width()} * s.height() - int64_t{shown.width()} * shown.height();
    };
    return hidden(below) < hidden(beside);
}

void FrmMultiBuf::arrangeFor(const QScreen* screen)
{
    const int dpiX = logicalDpiX(), dpiY = logicalDpiY();
    const int fullWidth = twipsToPixels(kHistoryLeft + kHistoryWidth, dpiX);
    const int narrowest = twipsToPixels(kHistoryLeft + HistoryView::kMinimumWidth + 150, dpiX);
    const int height = twipsToPixels(kHeight, dpiY);
    const QSize room = screen ? screen->availableGeometry().marginsRemoved(frameMarginsOf(this)).size()
                              : QSize(fullWidth, height);
    historyBelow_ = historyGoesBelow(room - QSize(0, menuBarHeight(this)));
    if (historyBelow_) {
        area_->setFixedSize(twipsToPixels(kHistoryLeft, dpiX), twipsToPixels(kStackedHeight, dpiY));
    } else {
        area_->setMinimumSize(narrowest, height);
        area_->setMaximumSize(fullWidth, height);
    }
    const QSize whole = wholeSize(this, area_->minimumSize(), room)
                            .expandedTo(area_->maximumSize() + QSize(0, menuBarHeight(this)));
    setMinimumSize(twipsToPixels(kMinimumWidth, dpiX), twipsToPixels(kMinimumHeight, dpiY));
    setMaximumSize(whole);
    resize(whole.boundedTo(room));
    layOutHistory();
}

void FrmMultiBuf::layOutHistory()
{
    if (historyBelow_) {
        // Beneath the signal area, as wide as it.
        historyRule_->setFrameShape(QFrame::HLine);
        historyRule_->setGeometry(twipsRect(area_, kBaseWidth + 120, kHeight - 60, SignalArea::kWidth - 240, 60));
        history_->setGeometry(twipsRect(area_, kBaseWidth + 90, kHeight, SignalArea::kWidth - 150, kHeight - 120));
        return;
    }
    // Right of the signal area, taking the width that is left.
    historyRule_->setFrameShape(QFrame::VLine);
    historyRule_->setGeometry(twipsRect(area_, kHistoryLeft, 120, 60, kHeight - 240));
    const QRect r = twipsRect(area_, kHistoryLeft + 90, 60, 0, kHeight - 120);
    const int w = area_->width() - r.x() - twipsToPixels(60, logicalDpiX());
    history_->setGeometry(r.x(), r.y(), std::max(0, w), r.height());
}

FrmMultiBuf::~FrmMultiBuf() = default;

void FrmMultiBuf::setCardInfo(int cardNo, int32_t base) { recording_->setCardInfo(cardNo, base); }

void FrmMultiBuf::setClock(const Clock& clock) { clock_ = &clock; }

void FrmMultiBuf::setWallClock(std::function<QDateTime()> now) { recording_->setWallClock(std::move(now)); }

void FrmMultiBuf::setRecordFileChooser(std::function<QString(const QString&)> choose)
{
    recording_->setFileChooser(std::move(choose));
}

bool FrmMultiBuf::isRecording() const { return recording_->isRecording(); }

const RunRecord& FrmMultiBuf::runRecord() const { return signal_->runRecord(); }

void FrmMultiBuf::createControls()
{
    setGeometry(twipsRect(this, kDesignLeft, kDesignTop, kHistoryLeft + kHistoryWidth, kHeight));

    cmdStart = makeButton(area_, QStringLiteral("cmdStart"), tr("开始采集"), 360, 3960, 936, 444);
    cmdExit = makeButton(area_, QStringLiteral("cmdExit"), tr("退出"), 1848, 3936, 936, 444);

    TimerAD = new QTimer(this);
    TimerAD->setObjectName(QStringLiteral("TimerAD"));
    TimerAD->setInterval(500);

    const int tops[] = {480, 840, 1320, 1800};
    for (size_t c = 0; c < 4; ++c) {
        QLabel* name = makeLabel(area_, QStringLiteral("Label1_%1").arg(c), tr("通道%1:").arg(c + 1), 600,
                                 tops[c], 552, 180);
        name->setAutoFillBackground(false); // lets the window show through
        name->adjustSize();
        Label1[c] = name;

        QLabel* value = makeLabel(area_, QStringLiteral("lblAD_%1").arg(c), kLblADDesign, 1800, tops[c], 576, 180);
        QPalette pal = value->palette();
        pal.setColor(QPalette::Window, QColor(255, 192, 128));
        value->setPalette(pal);
        value->setAutoFillBackground(true);
        lblAD[c] = value;
    }

    Label4 = makeLabel(area_, QStringLiteral("Label4"), tr("接收数据块数:"), 240, 2400, 1176, 180);
    lblBlock = makeLabel(area_, QStringLiteral("lblBlock"), QStringLiteral("Label2"), 1920, 2400, 576, 180);
    Label5 = makeLabel(area_, QStringLiteral("Label5"), tr("缓冲区指针:"), 240, 2760, 996, 180);
    lblptr = makeLabel(area_, QStringLiteral("lblptr"), QStringLiteral("Label3"), 1920, 2760, 576, 180);
    for (QLabel* l : {Label4, lblBlock, Label5, lblptr}) l->adjustSize();

    // Of the designed controls only the buttons take the focus; Exit comes
    // first and holds it on opening.
    setTabOrder(cmdExit, cmdStart);
    cmdExit->setFocus();
}

void FrmMultiBuf::chainAddedControls()
{
    // After the designed buttons, for users without a mouse: 记录, then the history's span.
    QWidget* record = findChild<QWidget*>(QStringLiteral("cmdRecord"));
    QWidget* span = findChild<QWidget*>(QStringLiteral("cboHistorySpan"));
    setTabOrder(cmdStart, record);
    setTabOrder(record, span);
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
    signal_->restoreDesignTexts();
    history_->clear();
}

void FrmMultiBuf::showFromMainWindow(const QRect& mainWindow, const QRect& keepClear)
{
    if (isVisible()) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        return;
    }
    // Closed or never opened: the window opens as new, at its whole width
    // where the screen has room for it.
    restoreDesignTexts();
    load();
    QScreen* screen = mainWindow.isEmpty() ? nullptr : QGuiApplication::screenAt(mainWindow.center());
    arrangeFor(screen ? screen : this->screen());
    // Clear of the main window at no less than half its size: a smaller
    // window would hide more than it shows.
    placeBeside(this, QPoint(twipsToPixels(kDesignLeft, logicalDpiX()), twipsToPixels(kDesignTop, logicalDpiY())),
                mainWindow, keepClear, minimumSize().expandedTo(size() / 2), screen);
    show();
    activateWindow();
    cmdExit->setFocus();
}

void FrmMultiBuf::load()
{
    runState_ = RunState::Open;
    state_.RingBlocks = kRingBlocks;
    state_.RingPtr = 0;
    BlockCount = 0;
    card::initial(acq_);
}

void FrmMultiBuf::stopIfAcquiring()
{
    if (runState_ == RunState::Acquiring) {
        acq_.StopIntr();
        TimerAD->stop();
        runState_ = RunState::Open;
    }
    recording_->stop(false);
}

void FrmMultiBuf::onCmdStartClicked()
{
    // A running acquisition is stopped before the driver is started again;
    // its recording ends with it, as block numbers and times start anew.
    if (runState_ == RunState::Acquiring) acq_.StopIntr();
    recording_->stop(true);

    const card::StartArgs start;
    setStartParameters(state_, start);

    // Both arrays begin zero-filled on every Start. The ring has one element
    // more than its blocks fill; it is never written.
    state_.BlockBuf.assign(static_cast<size_t>(kBlockBufElements), 0);
    const int32_t ringLast = int32_t{state_.ChanCount} * state_.ScanCount * state_.RingBlocks;
    state_.RingBuf.assign(static_cast<size_t>(ringLast) + 1, 0);

    card::startIntr(acq_, start);
    TimerAD->start();

    runState_ = RunState::Acquiring;
    signal_->startRun(clock_->now(), state_.ScanCount, state_.ScanRate, state_.DrvBufCount);
    history_->start(state_.ScanRate > 0 ? static_cast<double>(state_.ScanCount) / state_.ScanRate : 0.0,
                    state_.ChanCount);
    recording_->runStarted();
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
    runState_ = RunState::Closed;
    recording_->runEnded();
    if (lossBox_) lossBox_->close(); // the warning goes with its window
    event->accept(); // a close is never refused
}

void FrmMultiBuf::holdTimerAD(bool held) { timerADHeld_ = held; }

bool FrmMultiBuf::runTick()
{
    if (runState_ != RunState::Acquiring) return false;
    tick();
    return true;
}

void FrmMultiBuf::onTimerADTimeout()
{
    if (!timerADHeld_) runTick();
}

void FrmMultiBuf::warnDataLost()
{
    if (lossBox_ && lossBox_->isVisible()) return;
    // Modal to this window but not blocking: the ticks go on draining while
    // the user reads it, so the warning itself costs no further blocks.
    lossBox_ = showUserMessage(this, tr("数据丢失"));
}

void FrmMultiBuf::tick()
{
    const int16_t n = acq_.QueryBuf();
    if (n > state_.DrvBufCount) warnDataLost(); // a lap, as the driver tells it

    // The run record counts the tick first: the blocks lost before this
    // tick's distinct ones are those the driver overwrote and those the scan
    // clock says were due and never came. A negative count is a driver
    // fault, not blocks: nothing is drained or counted.
    const RunRecord& run = signal_->runRecord();
    int64_t blockNo = run.sequence();
    const RunRecord::TickBlocks count = signal_->countTick(n, clock_->now());
    if (count.lost > 0 || n > 0) {
        // All n go into the ring; the file and the history get each distinct
        // block once, after a mark (a gap) for the lost ones, and the file
        // numbers them as the card counted them.
        const bool recording = recording_->isRecording();
        blockNo += count.lost;
        if (recording) recording_->addGap(count.lost);
        history_->beginTick(count.lost + count.received, run.elapsed(), run.clock().extra > 0);
        history_->addLost(count.lost);
        int64_t taken = 0;
        if (n > 0)
            drainBlocks(acq_, state_, n, [&](const int16_t* block) {
                if (taken++ >= count.received) return; // a repeat of the newest
                if (recording) recording_->addBlock(++blockNo, block);
                history_->addBlock(block, state_.ScanCount);
            });
        history_->refresh();
        if (n > 0) BlockCount += n;
    }
    showCounter(lblBlock, qs(counterText(BlockCount)));
    showCounter(lblptr, qs(counterText(state_.RingPtr)));

    // Every tick's rows reach the disk before the next tick.
    recording_->endTick();

    if (n < 1) return; // the channel labels, the chart and the table keep the last block
    averageChannels(state_, channels_);
    for (size_t c = 0; c < lblAD.size(); ++c) lblAD[c]->setText(qs(formatVolts(channels_.ChanVolt[c])));
    signal_->showBlock(channels_, state_);
}

} // namespace kx
