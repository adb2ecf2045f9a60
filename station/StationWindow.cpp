/*
 * Takes the operator from a scanned serial to a verdict on the screen. Enter in the serial field
 * checks the operator's name and the serial, then asks the store, where there is one, for the
 * serial's history; the answer refuses the card, asks about a retest or starts the run. The runner
 * calls back as phases start and end and when the run finishes, which fills the step table and the
 * banner. state_ steers this: Running and LookingUp shut out Enter while the fields are locked,
 * and AskRetest waits for Enter or Esc about the serial in askedFor_.
 */
#include "station/StationWindow.h"

#include <QDate>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <ctime>

#include "check/model/BoardIdentity.h"
#include "check/model/Steps.h"
#include "station/SerialHistory.h"
#include "station/ShiftPanel.h"
#include "station/StoreReader.h"
#include "station/VerdictBanner.h"

namespace kx::station {
namespace {

// setRow fills the columns from ColState to the last in one loop, so state, time and sentence must
// stay adjacent and in this order.
enum Column { ColStep, ColState, ColTime, ColSentence, ColumnCount };

std::tm localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two functions take their arguments in opposite order; both fill the caller's own struct
    // instead of a shared one.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

} // namespace

StationWindow::StationWindow(const StationSetup& setup, check::RunStore* store, store::Store* history,
                             QWidget* parent)
    : QWidget(parent), setup_(setup), runner_(new CardRunner(setup, store, this)),
      reader_(history ? new StoreReader(*history, this) : nullptr)
{
    // The order matters: the panel made here is given reader_, which the initializer list has
    // already set, and wireControls connects the widgets made here.
    makeControls();
    wireControls();
    resize(1024, 768);
}

// Child objects are deleted by the base class after this body, in an order that does not suit the
// reader; it is deleted by hand so that no answer reaches a widget already gone.
StationWindow::~StationWindow()
{
    // Before the panel and the fields its answers go to.
    delete reader_;
    reader_ = nullptr;
}

// True while an answer from the store is still due; without a store it is always false.
bool StationWindow::reading() const { return reader_ && reader_->pending() > 0; }

void StationWindow::makeControls()
{
    setObjectName(QStringLiteral("StationWindow"));
    setWindowTitle(tr("KX4160 生产测试工位"));
    banner = new VerdictBanner(this);

    auto* lblOperator = new QLabel(tr("操作员："), this);
    txtOperator = new QLineEdit(this);
    txtOperator->setObjectName(QStringLiteral("txtOperator"));
    txtOperator->setMaxLength(64);
    auto* lblSerial = new QLabel(tr("序列号："), this);
    txtSerial = new QLineEdit(this);
    txtSerial->setObjectName(QStringLiteral("txtSerial"));
    QFont big = txtSerial->font();
    big.setPixelSize(28);
    for (QWidget* w : std::initializer_list<QWidget*>{lblOperator, txtOperator, lblSerial, txtSerial}) w->setFont(big);

    lblRefusal = new QLabel(this);
    lblRefusal->setObjectName(QStringLiteral("lblRefusal"));
    lblRefusal->setWordWrap(true);
    QFont refusal = lblRefusal->font();
    refusal.setPixelSize(32);
    refusal.setBold(true);
    lblRefusal->setFont(refusal);
    lblRefusal->setStyleSheet(QStringLiteral("color: #c81e1e;"));
    lblRefusal->hide();

    // One row for each entry of kSteps, in its order. showStep picks the row by the step's enum
    // value, so the enum and kSteps must keep the same order.
    tblSteps = new QTableWidget(static_cast<int>(check::kSteps.size()), ColumnCount, this);
    tblSteps->setObjectName(QStringLiteral("tblSteps"));
    tblSteps->setHorizontalHeaderLabels({tr("步骤"), tr("状态"), tr("时间"), tr("说明")});
    tblSteps->verticalHeader()->hide();
    tblSteps->horizontalHeader()->setStretchLastSection(true);
    tblSteps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With no focus to take, a click on the table cannot draw a scanner's keystrokes away from the
    // serial field.
    tblSteps->setFocusPolicy(Qt::NoFocus);
    tblSteps->setSelectionMode(QAbstractItemView::NoSelection);
    for (int row = 0; row < tblSteps->rowCount(); ++row) {
        const Text& function = check::kSteps[static_cast<size_t>(row)].function;
        // The step names come from the check's own texts in the configured language, not from the
        // window's translation.
        tblSteps->setItem(row, ColStep, new QTableWidgetItem(QString::fromUtf8(text(function, setup_.check.backend.language))));
        setRow(row, QString(), QString(), QString());
    }
    // reader_ is null here when the station has no store, which the panel accepts.
    shift = new ShiftPanel(reader_, check::hostName(), backendName(setup_.check.backend.kind), this);
    lblReports = new QLabel(this);
    lblReports->setObjectName(QStringLiteral("lblReports"));

    auto* fields = new QHBoxLayout;
    fields->addWidget(lblOperator);
    fields->addWidget(txtOperator, 1);
    fields->addSpacing(24);
    fields->addWidget(lblSerial);
    fields->addWidget(txtSerial, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner, 1);
    auto* lower = new QVBoxLayout;
    lower->addLayout(fields);
    lower->addWidget(lblRefusal);
    auto* table = new QHBoxLayout;
    table->addWidget(tblSteps, 4);
    table->addWidget(shift, 1);
    lower->addLayout(table, 1);
    lower->addWidget(lblReports);
    layout->addLayout(lower, 2);
}

void StationWindow::wireControls()
{
    connect(txtOperator, &QLineEdit::returnPressed, this, &StationWindow::onTxtOperatorReturnPressed);
    connect(txtSerial, &QLineEdit::returnPressed, this, &StationWindow::onTxtSerialReturnPressed);
    // Tells a new scan from the bare second line end of the last one; see
    // onTxtSerialReturnPressed.
    connect(txtSerial, &QLineEdit::textEdited, this, [this] { typedSinceEnter_ = true; });
    connect(shift, &ShiftPanel::reportChosen, this, &StationWindow::openReport);
    connect(shift, &ShiftPanel::leftWith, this, [this](const QString& typed) {
        // Read before setFocus, which would hide whether the focus came from elsewhere. Only the
        // first piece typed on the list replaces the old serial; text that arrives once the field
        // has the focus is inserted at the cursor.
        const bool returning = !txtSerial->hasFocus();
        txtSerial->setFocus();
        // Esc arrives as empty text and only moves the focus. While a lookup or a run has the
        // field locked, typed text is dropped.
        if (typed.isEmpty() || txtSerial->isReadOnly()) return;
        // As a scan into the field replaces the last serial.
        if (returning) txtSerial->selectAll();
        txtSerial->insert(typed);
        // Counts as typing, so the Enter that follows is not mistaken for a scan's second line
        // end.
        typedSinceEnter_ = true;
    });
    // The operator's name first, once per shift; then the serial field.
    txtOperator->setFocus();
}

void StationWindow::keyPressEvent(QKeyEvent* event)
{
    // The XOR flips only the full-screen bit, so a maximized window is maximized again afterwards.
    if (event->key() == Qt::Key_F11) {
        setWindowState(windowState() ^ Qt::WindowFullScreen);
        return;
    }
    // Esc answers no only while the question stands; in other states it goes on to the base class.
    // With askedFor_ cleared, the next Enter looks the serial up afresh.
    if (event->key() == Qt::Key_Escape && state_ == State::AskRetest) {
        state_ = State::Idle;
        askedFor_.clear();
        refuse(QString());
        txtSerial->selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StationWindow::setRow(int row, const QString& state, const QString& time, const QString& sentence)
{
    // An empty state is shown as waiting, which is how startRun resets the rows. The array begins
    // at ColState, hence the offset in the loop.
    const QString texts[] = {state.isEmpty() ? tr("等待") : state, time, sentence};
    for (int c = ColState; c < ColumnCount; ++c) {
        QTableWidgetItem* item = tblSteps->item(row, c);
        if (!item) tblSteps->setItem(row, c, item = new QTableWidgetItem);
        item->setText(texts[c - ColState]);
    }
}

void StationWindow::refuse(const QString& why)
{
    // The colour is set each time because ask() shares this label and turns it blue. An empty
    // reason clears and hides it.
    lblRefusal->setStyleSheet(QStringLiteral("color: #c81e1e;"));
    lblRefusal->setText(why);
    lblRefusal->setVisible(!why.isEmpty());
}

void StationWindow::ask(const QString& question)
{
    lblRefusal->setStyleSheet(QStringLiteral("color: #2a4d80;"));
    lblRefusal->setText(question);
    lblRefusal->setVisible(true);
}

void StationWindow::lockFields(bool locked)
{
    // Read-only rather than disabled, since a disabled field would lose the keyboard focus.
    txtSerial->setReadOnly(locked);
    txtOperator->setReadOnly(locked);
}

// Needs a reader; the caller checks for one. The fields stay locked until onHistoryAnswered, so
// the serial on the screen is the one the answer is about.
void StationWindow::lookUp(const std::string& serial)
{
    struct Answer {
        std::optional<SerialHistory> known;
        std::string error;
    };
    // Kept so that a refused serial can put the window back to Idle or Verdict when the answer
    // comes.
    stateBeforeLookUp_ = state_;
    state_ = State::LookingUp;
    lockFields(true);
    // The query gets copies of the serial, the backend's name and the language and does not touch
    // the window; only the function that takes the answer holds `this`.
    reader_->ask<Answer>(
        [serial, backend = std::string(backendName(setup_.check.backend.kind)),
         language = setup_.check.backend.language](store::Store& store) {
            Answer a;
            a.known = serialHistory(store, serial, backend, language, &a.error);
            return a;
        },
        [this, serial](Answer a) { onHistoryAnswered(serial, a.known, a.error); });
}

void StationWindow::onHistoryAnswered(const std::string& serial, const std::optional<SerialHistory>& known,
                                      const std::string& error)
{
    // A serial that does not run leaves the last verdict as it was.
    state_ = stateBeforeLookUp_ == State::AskRetest ? State::Idle : stateBeforeLookUp_;
    lockFields(false);
    txtSerial->selectAll();
    if (!known) {
        refuse(tr("无法读取此序列号以前的测试：%1").arg(QString::fromStdString(error)));
        return;
    }
    const QString name = QString::fromStdString(serial);
    // Tested before the pass, so a card that once passed and has since failed too often is
    // refused, not asked about. With a limit of 3, two failures since the last pass still go on
    // and the third stops the card.
    if (known->failuresSincePass >= setup_.retestLimit) {
        refuse(tr("待维修：已失败 %1 次（%2）").arg(known->failuresSincePass).arg(QString::fromStdString(known->lastFailure)));
        return;
    }
    if (!known->passedAt.empty()) {
        // "2027-01-04T09:12:33+08:00": the time, and the day where it is not today.
        const QString at = QString::fromStdString(known->passedAt);
        // The first ten characters, 2027-01-04, compare directly with Qt's ISO date; the five from
        // position 11 are the time, 09:12.
        const QString day = at.left(10);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString when = day == today ? tr("今天 %1").arg(at.mid(11, 5)) : day + QLatin1Char(' ') + at.mid(11, 5);
        // The next Enter on this same serial starts the run without a second lookup.
        state_ = State::AskRetest;
        askedFor_ = serial;
        // Both values go in with one arg() call, so a serial that itself contains %2 is not filled
        // in.
        ask(tr("%1 已于 %2 合格：再测一次？（Enter 是，Esc 否）").arg(name, when));
        return;
    }
    // Reached when the serial has no recorded pass and its failures are under the limit.
    startRun(serial);
}

void StationWindow::onTxtOperatorReturnPressed()
{
    if (txtOperator->text().trimmed().isEmpty()) {
        refuse(tr("请输入操作员姓名"));
        return;
    }
    refuse(QString());
    txtSerial->setFocus();
}

void StationWindow::openReport(const QString& serial, const QString& htmlFile)
{
    if (htmlFile.isEmpty()) {
        refuse(tr("%1 的这次测试没有记下报告文件").arg(serial));
        return;
    }
    // The path comes from a stored row, and the file may have been moved or deleted since, so it
    // is checked at the click.
    if (!QFileInfo(htmlFile).isFile()) {
        refuse(tr("%1 的报告 %2 已不存在").arg(serial, htmlFile));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(htmlFile))) {
        refuse(tr("无法打开 %1 的报告 %2：本机没有打开网页的程序").arg(serial, htmlFile));
        return;
    }
    refuse(QString());
    lblReports->setText(tr("已打开报告：%1").arg(htmlFile));
}

QString StationWindow::refusalText(SerialRefusal refusal, const QString& serial) const
{
    switch (refusal) {
    case SerialRefusal::None:
        break;
    case SerialRefusal::Empty:
        return tr("拒绝：序列号为空");
    case SerialRefusal::NotPrintable:
        return tr("拒绝：序列号含有控制字符，或超过 64 个字符");
    case SerialRefusal::NotAFileName:
        return tr("拒绝：序列号 %1 不能作为文件名（不可含 / \\ : * ? \" < > |，不可是 Windows 设备名，不可以点或空格结尾）")
            .arg(serial);
    case SerialRefusal::OffPattern:
        return tr("拒绝：序列号 %1 不符合本产线的格式 %2")
            .arg(serial, QString::fromStdString(setup_.serialPattern.text()));
    }
    // Reached for None, which has nothing to say. The switch has no default, so a compiler can
    // warn when a new refusal is left out.
    return QString();
}

void StationWindow::onTxtSerialReturnPressed()
{
    // Nothing but a finished run's serial field takes Enter.
    if (state_ == State::Running || state_ == State::LookingUp) return;
    // The line end of the same scan; no one answers a question that fast.
    constexpr qint64 kScanLineEndMs = 250;
    // A scanner that ends with CR LF sends two Enters. If the lookup answers between them, the
    // second would answer the retest question with yes. With nothing typed and under 250 ms since
    // the last Enter, it is ignored.
    const bool lineEnd = !typedSinceEnter_ && sinceEnter_.isValid() && sinceEnter_.elapsed() < kScanLineEndMs;
    // Restarted even for an Enter that is then ignored, so several in a row, each within 250 ms of
    // the one before, count as one.
    sinceEnter_.start();
    typedSinceEnter_ = false;
    if (lineEnd) return;
    // Compared after cleaning, the form in which askedFor_ was stored, so that differences which
    // cleaning removes do not make it another serial.
    if (state_ == State::AskRetest && cleanedSerial(txtSerial->text().toStdString()) != askedFor_) {
        state_ = State::Idle; // another serial scanned over the question: asked afresh
        askedFor_.clear();
    }
    const std::string serial = cleanedSerial(txtSerial->text().toStdString());
    // The name is required before the serial is judged, since each run request carries it.
    if (txtOperator->text().trimmed().isEmpty()) {
        refuse(tr("请先输入操作员姓名"));
        txtOperator->setFocus();
        return;
    }
    if (const SerialRefusal why = serialRefusal(serial, setup_.serialPattern); why != SerialRefusal::None) {
        refuse(refusalText(why, QString::fromStdString(serial)));
        // Selected so that the next scan overwrites the refused serial.
        txtSerial->selectAll();
        return;
    }
    // A serial the operator was asked about runs on their Enter; any other
    // is looked up first.
    if (reader_ && !(state_ == State::AskRetest && serial == askedFor_)) {
        lookUp(serial);
        return;
    }
    // Without a store this is reached directly: there is no history, so neither the retest limit
    // nor the question applies.
    startRun(serial);
}

void StationWindow::startRun(const std::string& serial)
{
    refuse(QString());
    RunRequest request;
    request.serial = serial;
    request.operatorName = txtOperator->text().trimmed().toStdString();
    // The report files' names are fixed now, from the serial and the local time at the start.
    request.files = freshReportFiles(setup_.reportsFolder, serial, localNow());
    RunListener listener;
    listener.phaseStarted = [this](const std::string& phase) { onPhaseStarted(phase); };
    listener.phaseEnded = [this](const std::string& phase, double seconds, const std::vector<check::StepResult>& steps) {
        onPhaseEnded(phase, seconds, steps);
    };
    listener.finished = [this](const check::CheckReport& report, const std::vector<std::string>& problems) {
        onRunFinished(report, problems);
    };
    askedFor_.clear();
    // If the runner does not start, the table, the banner and the last run's file names stay as
    // they were.
    if (!runner_->start(request, listener)) return;
    // Kept for onRunFinished, which shows the path of the HTML report.
    lastFiles_ = request.files;
    state_ = State::Running;
    lockFields(true);
    for (int row = 0; row < tblSteps->rowCount(); ++row) setRow(row, QString(), QString(), QString());
    banner->showRunning(QString::fromStdString(serial));
    lblReports->setText(QString());
}

void StationWindow::onPhaseStarted(const std::string& phase)
{
    // Several steps may belong to one phase; each of them is marked as running.
    for (size_t i = 0; i < check::kSteps.size(); ++i)
        if (phase == check::kSteps[i].phase) setRow(static_cast<int>(i), tr("运行中"), QString(), QString());
}

void StationWindow::onPhaseEnded(const std::string& phase, double seconds, const std::vector<check::StepResult>& steps)
{
    // The steps of one part share its time, as the reports have it.
    int inPhase = 0;
    // Adds 1 for each step that belongs to this phase. Three steps in a phase of 6 s are each
    // shown with 2.00 s.
    for (const check::StepName& s : check::kSteps) inPhase += phase == s.phase;
    for (const check::StepResult& step : steps)
        // The isolation is judged once the acquisition has run.
        if (phase == step.phase() && step.step != check::Step::Isolation)
            showStep(step, seconds / std::max(1, inPhase));
}

void StationWindow::showStep(const check::StepResult& step, double seconds)
{
    QString outcome;
    switch (step.outcome) {
    case check::Outcome::Pass: outcome = tr("通过"); break;
    case check::Outcome::Fail: outcome = tr("失败"); break;
    case check::Outcome::Skip: outcome = tr("跳过"); break;
    case check::Outcome::NotJudged: outcome = tr("未判定"); break;
    }
    // The enum value serves as the row number, as the table was laid out.
    setRow(static_cast<int>(step.step), outcome, QString::number(seconds, 'f', 2) + QStringLiteral(" s"),
           QString::fromStdString(step.summary.in(setup_.check.backend.language)));
}

void StationWindow::onRunFinished(const check::CheckReport& report, const std::vector<std::string>& problems)
{
    // Each row is first set to not run, then those the report holds are written over it, so no row
    // is left waiting or running after a run that stopped early. This also fills the isolation
    // row, which onPhaseEnded holds back.
    for (int row = 0; row < tblSteps->rowCount(); ++row) setRow(row, tr("未运行"), QString(), QString());
    for (const check::StepResult& step : report.steps) showStep(step, report.stepSeconds(step));
    // A card not found, or a backend that could not start, stops the run at its lookup.
    if (report.steps.empty() && !report.error.empty())
        setRow(static_cast<int>(check::Step::Lookup), tr("错误"), QString(), QString::fromStdString(report.error.in(setup_.check.backend.language)));
    // A problem equal to the banner's first line is left out, so the same sentence is not shown
    // twice.
    BannerVerdict verdict = bannerVerdict(report, setup_.check.backend.language);
    for (const std::string& p : problems)
        if (verdict.lines.empty() || verdict.lines.front() != p) verdict.lines.push_back(p);
    banner->showVerdict(verdict);
    lblReports->setText(tr("报告：%1").arg(QString::fromStdString(lastFiles_.html)));
    state_ = State::Verdict;
    shift->refresh();
    // Unlocked, selected and focused, so the next scan goes straight into the field and replaces
    // this serial.
    lockFields(false);
    txtSerial->selectAll();
    txtSerial->setFocus();
    // Emitted last, when the state, the banner and the fields already show the finished run.
    emit runFinished();
}

} // namespace kx::station
