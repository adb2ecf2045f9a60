#include "acquisition/RecordingControl.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "driver/trace/Trace.h"
#include "ui/SaveFolder.h"
#include "ui/Twips.h"
#include "ui/UserMessage.h"

namespace kx {
namespace {

const char* const kRecordOff = QT_TRANSLATE_NOOP("kx::RecordingControl", "记录");
const char* const kRecordOn = QT_TRANSLATE_NOOP("kx::RecordingControl", "停止记录");

QString nativePath(const std::string& path) { return QDir::toNativeSeparators(QString::fromStdString(path)); }

} // namespace

RecordingControl::RecordingControl(QWidget* window, QWidget* area, const AcquisitionState& state, int left, int top,
                                   int width, int height)
    : window_(window), state_(state)
{
    wallClock_ = [] { return QDateTime::currentDateTime(); };
    chooseFile_ = [window](const QString& suggested) {
        return QFileDialog::getSaveFileName(window, tr("保存采集记录"), suggested,
                                            tr("CSV 文件 (*.csv)"));
    };

    cmdRecord = new QPushButton(tr(kRecordOff), area);
    cmdRecord->setObjectName(QStringLiteral("cmdRecord"));
    cmdRecord->setGeometry(twipsRect(area, left, top, width, height));
    cmdRecord->setCheckable(true);
    cmdRecord->setEnabled(false); // there is something to record once Start has run
    // Reached by Tab after the window's designed buttons; a click leaves the focus where it was.
    cmdRecord->setFocusPolicy(Qt::TabFocus);
    // A click, Space and an accessibility tool's Toggle all come here; what
    // start() and stop() show on the button is silent.
    QObject::connect(cmdRecord, &QPushButton::toggled, cmdRecord, [this](bool on) { onClicked(on); });
}

void RecordingControl::setCardInfo(int cardNo, int32_t base)
{
    cardNo_ = cardNo;
    base_ = base;
}

void RecordingControl::setWallClock(std::function<QDateTime()> now) { wallClock_ = std::move(now); }

void RecordingControl::setFileChooser(std::function<QString(const QString&)> choose)
{
    chooseFile_ = std::move(choose);
}

void RecordingControl::runStarted()
{
    runActive_ = true;
    runStartText_ = wallClock_().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    cmdRecord->setEnabled(true);
}

void RecordingControl::runEnded()
{
    runActive_ = false;
    stop(false);
    cmdRecord->setEnabled(false);
    if (recordBox_) recordBox_->close(); // the message goes with its window
}

void RecordingControl::addBlock(int64_t blockNo, const int16_t* samples) { recorder_.addBlock(blockNo, samples); }

void RecordingControl::addGap(int64_t count) { recorder_.addGap(count); }

void RecordingControl::endTick()
{
    if (!recorder_.isOpen()) return;
    if (!recorder_.flush())
        failed(tr("写入记录文件“%1”失败（磁盘已满或无写权限），记录已停止；采集继续进行。")
                   .arg(nativePath(recorder_.path())));
    else if (!recorder_.stillAtItsPath())
        failed(tr("记录文件“%1”已不在原处（它或它所在的文件夹被删除或改名），记录已停止；采集继续进行。")
                   .arg(nativePath(recorder_.path())));
}

void RecordingControl::onClicked(bool on)
{
    if (on)
        start();
    else
        stop(true);
}

void RecordingControl::start()
{
    const QSignalBlocker quiet(cmdRecord);
    const QDateTime clicked = wallClock_();
    const QString folder = saveFolder(lastFolder_);
    const QString suggested =
        QDir(folder).filePath(QStringLiteral("kx4160-%1.csv").arg(clicked.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const QString path = chooseFile_(suggested);

    // The acquisition may have ended while the dialog was open.
    if (path.isEmpty() || !runActive_) {
        cmdRecord->setChecked(false);
        return;
    }
    lastFolder_ = QFileInfo(path).absolutePath();
    // Emptied for the recording, the trace would lose what it holds.
    if (TraceLog::isOpenTraceFile(path.toStdString())) {
        cmdRecord->setChecked(false);
        failed(tr("“%1”是本程序正在写入的跟踪文件，不能用作记录文件；记录没有开始；采集继续进行。")
                   .arg(QDir::toNativeSeparators(path)));
        return;
    }

    CsvRunInfo info;
    info.cardNo = cardNo_;
    info.base = base_;
    info.scanRate = state_.ScanRate;
    info.chans = state_.ChanCount;
    info.scans = state_.ScanCount;
    info.startTime = runStartText_.toStdString();
    // The recording starts when its file opens, not when 记录 was clicked:
    // the file dialog may have been open a while. Its rows begin with the
    // blocks of the next tick.
    info.recordingStartTime = wallClock_().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    if (!recorder_.open(path.toStdString(), info)) {
        cmdRecord->setChecked(false);
        failed(tr("无法创建记录文件“%1”，记录没有开始；采集继续进行。").arg(QDir::toNativeSeparators(path)));
        return;
    }
    cmdRecord->setChecked(true);
    cmdRecord->setText(tr(kRecordOn));
    cmdRecord->setToolTip(QDir::toNativeSeparators(path));
}

void RecordingControl::stop(bool tell)
{
    const QSignalBlocker quiet(cmdRecord);
    if (recorder_.isOpen()) {
        const QString path = nativePath(recorder_.path());
        if (runRecord_) recorder_.addRunRecord(*runRecord_);
        if (!recorder_.close() && tell)
            failed(tr("记录文件“%1”未能正常结束，其最后部分可能缺失。").arg(path));
    }
    cmdRecord->setChecked(false);
    cmdRecord->setText(tr(kRecordOff));
    cmdRecord->setToolTip(QString());
}

void RecordingControl::failed(const QString& text)
{
    stop(false);
    // Like the loss warning: not blocking, so the ticks go on draining.
    if (recordBox_) recordBox_->close();
    recordBox_ = showUserMessage(window_, text);
}

} // namespace kx
