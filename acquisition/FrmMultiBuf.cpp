#include "acquisition/FrmMultiBuf.h"

#include <QCloseEvent>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

#include "acquisition/WaveformChart.h"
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

// The window's own controls fill 3576 twips; the signal area widens it to the right.
constexpr int kBaseWidth = 3576;
constexpr int kSignalWidth = 7800;
constexpr int kHeight = 4788;

const QString kRecordOff = QStringLiteral("记录");
const QString kRecordOn = QStringLiteral("停止记录");
const QString kStatDesign = QStringLiteral("-");

// Three decimals, with a point whatever the locale.
// Three decimals; a value that rounds to zero shows as 0.000, not -0.000.
QString voltsText(double v)
{
    const QString text = QString::number(v, 'f', 3);
    return text == QLatin1String("-0.000") ? QStringLiteral("0.000") : text;
}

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
    wallClock_ = [] { return QDateTime::currentDateTime(); };
    chooseRecordFile_ = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("保存采集记录"), suggested,
                                            QStringLiteral("CSV 文件 (*.csv)"));
    };
    createControls();
    createSignalArea();
    wireControls();
}

FrmMultiBuf::~FrmMultiBuf() = default;

void FrmMultiBuf::setCardInfo(int cardNo, int32_t base)
{
    cardNo_ = cardNo;
    base_ = base;
}

void FrmMultiBuf::setClock(const Clock& clock) { clock_ = &clock; }

void FrmMultiBuf::setWallClock(std::function<QDateTime()> now) { wallClock_ = std::move(now); }

void FrmMultiBuf::setRecordFileChooser(std::function<QString(const QString&)> choose)
{
    chooseRecordFile_ = std::move(choose);
}

void FrmMultiBuf::createControls()
{
    setGeometry(twipsRect(this, 6528, 1416, kBaseWidth + kSignalWidth, kHeight));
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

void FrmMultiBuf::createSignalArea()
{
    auto label = [this](const QString& name, const QString& text, int l, int t, int w, int h,
                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* lbl = new QLabel(text, this);
        lbl->setObjectName(name);
        lbl->setGeometry(twipsRect(this, l, t, w, h));
        lbl->setAlignment(align);
        return lbl;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    auto* rule = new QFrame(this); // sets the signal area off from the counters
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(twipsRect(this, kBaseWidth, 120, 60, kHeight - 240));

    const int left = kBaseWidth + 90;
    chart_ = std::make_unique<WaveformChart>(this);
    chart_->view()->setGeometry(twipsRect(this, left, 60, kSignalWidth - 150, 3000));

    // The newest block's table: a row per channel in its trace's colour.
    const int rowTop = 3120, rowStep = 240, rowHeight = 228;
    const int nameLeft = left + 120, nameWidth = 600, colLeft = nameLeft + nameWidth, colWidth = 900;
    const QString heads[] = {QStringLiteral("最小值"), QStringLiteral("最大值"), QStringLiteral("平均值"),
                             QStringLiteral("峰峰值")};
    label(QStringLiteral("lblStatUnit"), QStringLiteral("(V)"), nameLeft, rowTop, nameWidth, rowHeight);
    for (int k = 0; k < 4; ++k)
        label(QStringLiteral("lblStatHead_%1").arg(k), heads[k], colLeft + k * colWidth, rowTop, colWidth, rowHeight,
              right);
    const char* const kinds[] = {"Min", "Max", "Mean", "Pp"};
    for (int c = 0; c < 4; ++c) {
        const int top = rowTop + (c + 1) * rowStep;
        QLabel* name = label(QStringLiteral("lblStatName_%1").arg(c), QStringLiteral("通道%1").arg(c + 1), nameLeft,
                             top, nameWidth, rowHeight);
        QPalette pal = name->palette();
        pal.setColor(QPalette::WindowText, WaveformChart::traceColour(c));
        name->setPalette(pal);
        for (int k = 0; k < 4; ++k)
            lblStat[static_cast<size_t>(c)][static_cast<size_t>(k)] =
                label(QStringLiteral("lblStat%1_%2").arg(QLatin1String(kinds[k])).arg(c), kStatDesign,
                      colLeft + k * colWidth, top, colWidth, rowHeight, right);
    }

    // The run since Start, and the recording beneath it.
    const int runLeft = colLeft + 4 * colWidth + 360, runCaption = 1380, runValue = 900;
    const QString captions[] = {QStringLiteral("本次接收块数:"), QStringLiteral("本次丢失块数:"),
                                QStringLiteral("块/秒:")};
    const char* const runNames[] = {"lblRunBlocks", "lblRunLost", "lblRunRate"};
    QLabel** const runValues[] = {&lblRunBlocks, &lblRunLost, &lblRunRate};
    for (int i = 0; i < 3; ++i) {
        const int top = rowTop + i * rowStep;
        label(QStringLiteral("lblRunCaption_%1").arg(i), captions[i], runLeft, top, runCaption, rowHeight);
        *runValues[i] = label(QString::fromLatin1(runNames[i]), kStatDesign, runLeft + runCaption, top, runValue,
                              rowHeight, right);
    }

    cmdRecord = new QPushButton(kRecordOff, this);
    cmdRecord->setObjectName(QStringLiteral("cmdRecord"));
    cmdRecord->setGeometry(twipsRect(this, runLeft + runCaption + runValue - 1176, 3936, 1176, 444));
    cmdRecord->setCheckable(true);
    cmdRecord->setEnabled(false); // there is something to record once Start has run
    // Clicked with the mouse only: the window's two buttons keep the keyboard.
    cmdRecord->setFocusPolicy(Qt::NoFocus);
}

void FrmMultiBuf::wireControls()
{
    connect(cmdRecord, &QPushButton::clicked, this, &FrmMultiBuf::onCmdRecordClicked);
    connect(cmdStart, &QPushButton::clicked, this, &FrmMultiBuf::onCmdStartClicked);
    connect(cmdExit, &QPushButton::clicked, this, &FrmMultiBuf::onCmdExitClicked);
    connect(TimerAD, &QTimer::timeout, this, &FrmMultiBuf::onTimerADTimeout);
}

void FrmMultiBuf::restoreDesignTexts()
{
    setAutoSizedText(lblBlock, QStringLiteral("Label2"));
    setAutoSizedText(lblptr, QStringLiteral("Label3"));
    for (QLabel* value : lblAD) value->setText(kLblADDesign);
    restoreSignalAreaTexts();
}

void FrmMultiBuf::restoreSignalAreaTexts()
{
    chart_->clear();
    for (auto& row : lblStat)
        for (QLabel* cell : row) cell->setText(kStatDesign);
    for (QLabel* value : {lblRunBlocks, lblRunLost, lblRunRate}) value->setText(kStatDesign);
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
    stopRecording(false);
}

void FrmMultiBuf::onCmdStartClicked()
{
    // A running acquisition is stopped before the driver is started again;
    // its recording ends with it, as block numbers and times start anew.
    if (TimerAD->isActive()) acq_.StopIntr();
    stopRecording(true);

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

    run_.start(clock_->now());
    runStartText_ = wallClock_().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    chart_->setBlockShape(state_.ScanCount, state_.StartArg5);
    showRunStats();
    cmdRecord->setEnabled(true);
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
    stopRecording(false);
    cmdRecord->setEnabled(false);
    // The messages go with their window.
    if (lossBox_) lossBox_->close();
    if (recordBox_) recordBox_->close();
    event->accept(); // a close is never refused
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
        if (recorder_.isOpen()) {
            int64_t blockNo = run_.received();
            drainBlocks(acq_, state_, n, [this, &blockNo](const int16_t* block) {
                recorder_.addBlock(++blockNo, block);
            });
        } else {
            drainBlocks(acq_, state_, n);
        }
        BlockCount += n;
    }
    run_.tick(n, state_.DrvBufCount);
    setAutoSizedText(lblBlock, qs(counterText(BlockCount)));
    setAutoSizedText(lblptr, qs(counterText(state_.RingPtr)));
    showRunStats();

    // Every tick's rows reach the disk before the next tick.
    if (recorder_.isOpen() && !recorder_.flush())
        recordingFailed(QStringLiteral("写入记录文件“%1”失败（磁盘已满或无写权限），记录已停止；采集继续进行。")
                            .arg(QDir::toNativeSeparators(QString::fromStdString(recorder_.path()))));

    if (n < 1) return; // the channel labels, the chart and the table keep the last block
    averageChannels(state_, channels_);
    for (size_t c = 0; c < lblAD.size(); ++c) lblAD[c]->setText(qs(formatVolts(channels_.ChanVolt[c])));
    chart_->showBlock(channels_, state_.ChanCount, state_.ScanCount, state_.StartArg5);
    showBlockStats();
}

void FrmMultiBuf::showBlockStats()
{
    const int chans = std::min<int>(state_.ChanCount, static_cast<int>(lblStat.size()));
    for (int c = 0; c < chans; ++c) {
        const ChannelStats st =
            channelStats(channels_.ChanSamples.data() + static_cast<size_t>(c) * ChannelTables::kSamples,
                         std::min<int32_t>(state_.ScanCount, ChannelTables::kSamples));
        const double values[] = {st.min, st.max, st.mean, st.peakToPeak};
        for (size_t k = 0; k < 4; ++k) lblStat[static_cast<size_t>(c)][k]->setText(voltsText(values[k]));
    }
}

void FrmMultiBuf::showRunStats()
{
    lblRunBlocks->setText(QString::number(run_.received()));
    lblRunLost->setText(QString::number(run_.lost()));
    lblRunRate->setText(QString::number(run_.blockRate(clock_->now()), 'f', 2));
}

void FrmMultiBuf::onCmdRecordClicked(bool on)
{
    if (on)
        startRecording();
    else
        stopRecording(true);
}

void FrmMultiBuf::startRecording()
{
    const QDateTime now = wallClock_();
    QString folder = lastRecordFolder_;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    const QString suggested =
        QDir(folder).filePath(QStringLiteral("kx4160-%1.csv").arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const QString path = chooseRecordFile_(suggested);

    // The acquisition may have ended while the dialog was open.
    if (path.isEmpty() || !TimerAD->isActive()) {
        cmdRecord->setChecked(false);
        return;
    }
    lastRecordFolder_ = QFileInfo(path).absolutePath();

    CsvRunInfo info;
    info.cardNo = cardNo_;
    info.base = base_;
    info.scanRate = state_.StartArg5;
    info.chans = state_.ChanCount;
    info.scans = state_.ScanCount;
    info.startTime = runStartText_.toStdString();
    if (!recorder_.open(path.toStdString(), info)) {
        cmdRecord->setChecked(false);
        recordingFailed(QStringLiteral("无法创建记录文件“%1”，记录没有开始；采集继续进行。")
                            .arg(QDir::toNativeSeparators(path)));
        return;
    }
    cmdRecord->setChecked(true);
    cmdRecord->setText(kRecordOn);
    cmdRecord->setToolTip(QDir::toNativeSeparators(path));
}

void FrmMultiBuf::stopRecording(bool tell)
{
    if (recorder_.isOpen()) {
        const QString path = QDir::toNativeSeparators(QString::fromStdString(recorder_.path()));
        if (!recorder_.close() && tell)
            recordingFailed(QStringLiteral("记录文件“%1”未能正常结束，其最后部分可能缺失。").arg(path));
    }
    cmdRecord->setChecked(false);
    cmdRecord->setText(kRecordOff);
    cmdRecord->setToolTip(QString());
}

void FrmMultiBuf::recordingFailed(const QString& text)
{
    stopRecording(false);
    // Like the loss warning: not blocking, so the ticks go on draining.
    if (recordBox_) recordBox_->close();
    recordBox_ = showUserMessage(this, text);
}

} // namespace kx
