// The station's window on the simulated card, driven by keys as a scanner
// drives it: a serial scanned, the check run, the verdict's banner, the
// reports and the store's run.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "check/model/Steps.h"
#include "store/Store.h"
#include "station/StationSetup.h"
#include "station/StationTranslation.h"
#include "station/StationWindow.h"
#include "station/VerdictBanner.h"
#include "ui/Translations.h"

namespace {

using namespace kx::station;
namespace fs = std::filesystem;

// A station configured in a folder of its own, with its store, its reports
// folder and its window, the extra options given on its command line.
class Station {
public:
    // Builds everything a station needs, in the order of dependence: folder, configuration file,
    // setup, the two stores, window. The extra text is appended to the file, the options go on the
    // command line. A constructor cannot use the ASSERT macros, so a refused setup is reported by
    // EXPECT and leaves window null, which is why the tests check station.window before they go
    // on.
    explicit Station(const std::string& name, std::vector<std::string> options = {}, const std::string& extra = {})
    {
        folder = fs::temp_directory_path() / ("kx-station-" + name + "-" + std::to_string(::getpid()));
        // A database left by an earlier process with the same id would add its runs to the shift's
        // figures.
        fs::remove_all(folder);
        fs::create_directories(folder / "reports");
        const fs::path config = folder / "station.conf";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before stationSetup reads it.
        std::ofstream(config) << "# line 2\n"
                              << "serial_pattern = \"KX-[0-9]{6}\"\n"
                              << "reports = " << (folder / "reports").string() << "\n"
                              << "db = " << (folder / "runs.sqlite").string() << "\n"
                              << "fixture = bench 7\n"
                              << "card = sim\n"
                              << extra;
        // Put in front, so that the test's own options follow the configuration file on the
        // command line.
        options.insert(options.begin(), {"--config", config.string()});
        int code = 0;
        std::string error;
        setup = stationSetup(options, &code, &error);
        EXPECT_TRUE(setup) << error;
        if (!setup) return;
        kx::Sentence refused;
        // Two handles on the one database: the check files its runs through this one, and the
        // window reads earlier runs and the shift through history.
        store = kx::check::openRunStore(setup->check, &refused);
        EXPECT_TRUE(store) << refused.english();
        history = kx::store::Store::open(setup->check.db, &error);
        EXPECT_TRUE(history) << error;
        // The window gets plain pointers to both stores, which stay owned by the Station and must
        // outlive it.
        window = std::make_unique<StationWindow>(*setup, store.get(), history.get());
        window->show();
        // Focus and the visibility of labels, which the tests read, need a window that is really
        // on the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    ~Station()
    {
        // The window goes first because it may still be running a check or reading through the two
        // stores. The folder goes last, when no handle has the database open any more.
        window.reset();
        history.reset();
        store.reset();
        fs::remove_all(folder);
    }

    // Looks a widget up by its object name. A name the window does not have gives nullptr, and the
    // helpers below use the result unchecked, so a renamed widget has to be renamed here too.
    template <class T> T* find(const char* name) const { return window->findChild<T*>(QString::fromLatin1(name)); }
    QLineEdit* serialField() const { return find<QLineEdit>("txtSerial"); }
    QString bannerName() const { return find<VerdictBanner>("banner")->accessibleName(); }
    QString counts() const { return find<QLabel>("lblCounts")->text(); }
    QStringList lastTen() const
    {
        QStringList items;
        const QListWidget* list = find<QListWidget>("lstLastTen");
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }
    // The text only while it can be seen, so an empty answer means that nothing is refused. On a
    // window that was never shown it is empty as well, because a child of a hidden window is not
    // visible.
    QString refusal() const
    {
        const QLabel* label = find<QLabel>("lblRefusal");
        return label->isVisible() ? label->text() : QString();
    }
    // The row is the numeric value of the step, so the table must list the steps in the order of
    // the enum. The tests read the outcome from column 1 and the duration from column 2.
    QString stepCell(kx::check::Step step, int column) const
    {
        return find<QTableWidget>("tblSteps")->item(static_cast<int>(step), column)->text();
    }

    void signIn(const QString& name = QStringLiteral("张三"))
    {
        QLineEdit* op = find<QLineEdit>("txtOperator");
        // Typed through an input method: Qt Test's keys are ASCII only.
        op->insert(name);
        // Enter confirms the name and hands the focus to the serial field.
        QTest::keyClick(op, Qt::Key_Return);
    }
    // The serial as a scanner types it: its characters, then CR and LF; and
    // the store's answer about its earlier runs.
    void scan(const QString& serial)
    {
        QLineEdit* field = serialField();
        // A refused serial or a half typed one may still be in the field and would be joined to
        // the new one.
        field->clear();
        QTest::keyClicks(field, serial);
        QTest::keyClick(field, Qt::Key_Return);
        // The second Enter, from the scanner's LF. It must neither start a second run nor answer a
        // question that the first Enter brought up.
        QTest::keyClick(field, Qt::Key_Enter);
        waitForTheStore();
    }
    // Until the window has had every answer it asked the store for.
    void waitForTheStore() const
    {
        // qWait runs the event loop, without which the store's answers would not reach the window.
        // The limit is about 30 s in steps of 5 ms.
        for (int waited = 0; window->reading() && waited < 30000; waited += 5) QTest::qWait(5);
        EXPECT_FALSE(window->reading()) << "the store did not answer";
    }
    // Scans and waits for the verdict, and the shift's figures read after it.
    bool scanAndWait(const QString& serial)
    {
        // Made before the scan, since a spy records only what is emitted during its life.
        QSignalSpy finished(window.get(), &StationWindow::runFinished);
        scan(serial);
        // A refusal, the retest question or a card sent to repair starts no run. Returning here
        // saves waiting two minutes for a signal that will not come.
        if (window->state() != StationWindow::State::Running) return false;
        if (!finished.wait(120000)) return false;
        // The verdict makes the window read the shift again; without this wait counts() and
        // lastTen() could still show the figures from before the run.
        waitForTheStore();
        return true;
    }

    std::vector<fs::path> reports() const
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder / "reports")) files.push_back(e.path());
        // A directory is listed in no fixed order. Sorted, the files of a single run are .html,
        // .json and .xml at 0, 1 and 2, and the tests rely on those indexes.
        std::sort(files.begin(), files.end());
        return files;
    }
    // serial|verdict|config_sha256|operator of each stored run, in order.
    std::vector<std::string> storedRuns() const
    {
        return storedColumns("serial, verdict, config_sha256, operator");
    }
    // json_file|junit_file|html_file of each stored run, in order.
    std::vector<std::string> storedFiles() const { return storedColumns("json_file, junit_file, html_file"); }
    // Reads through a handle of its own, so it sees what was really filed and works even while the
    // window's store is held back. The columns go into the SQL as they are, so they must be names
    // written in the tests.
    std::vector<std::string> storedColumns(const std::string& columns) const
    {
        std::string error;
        auto opened = kx::store::Store::open((folder / "runs.sqlite").string(), &error);
        EXPECT_TRUE(opened) << error;
        const auto rows = opened->query("SELECT " + columns + " FROM run ORDER BY id", {}, &error);
        EXPECT_TRUE(rows) << error;
        std::vector<std::string> out;
        for (const auto& row : *rows) {
            std::string line;
            // A value that is not text, such as NULL, becomes "-", and each value is followed by a
            // bar. A row therefore ends in one, as in "KX-000105|PASS|...|".
            for (const auto& v : row) line += (std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "-") + "|";
            out.push_back(line);
        }
        return out;
    }

    fs::path folder;
    // Empty when the configuration was refused. Tests read configSha256 from it and build further
    // windows on it.
    std::optional<StationSetup> setup;
    std::unique_ptr<kx::check::RunStore> store;
    std::unique_ptr<kx::store::Store> history;
    // Tests replace or reset it to stand for a restart or a closing of the station, while the
    // stores and the folder stay.
    std::unique_ptr<StationWindow> window;
};

// The whole path once: sign in, scan, run, banner, step table, counters, list, stored row and
// report files. The later tests look only at where they differ from it.
TEST(StationWindow, AScannedSerialRunsEveryStepAndThePassStaysUntilTheNextSerial)
{
    Station station("pass");
    ASSERT_TRUE(station.window);
    station.signIn();
    EXPECT_TRUE(station.serialField()->hasFocus()) << "the serial field takes the scanner's keys";
    ASSERT_TRUE(station.scanAndWait(QStringLiteral("KX-000105")));

    // Only the beginning is compared, because the accessible name may go on after the verdict.
    EXPECT_TRUE(station.bannerName().startsWith(QStringLiteral("合格 PASS"))) << station.bannerName().toStdString();
    for (const kx::check::StepName& s : kx::check::kSteps) {
        EXPECT_EQ(station.stepCell(s.step, 1), QStringLiteral("通过")) << s.name;
        EXPECT_TRUE(station.stepCell(s.step, 2).endsWith(QStringLiteral(" s"))) << s.name;
    }
    // The letters read from three metres: above 72 px, in the upper third.
    const auto* banner = station.find<VerdictBanner>("banner");
    const QLabel* word = station.find<QLabel>("lblVerdict");
    // capHeight is the height of a capital letter in pixels, not the font's nominal size, so this
    // measures what can be read from afar.
    EXPECT_GE(QFontMetrics(word->font()).capHeight(), 72);
    EXPECT_LE(banner->geometry().top(), 20);
    // At least three tenths of the window, worked out in integers.
    EXPECT_GE(banner->height(), station.window->height() * 3 / 10);
    EXPECT_TRUE(station.serialField()->hasFocus());

    // One run for the serial, though the scanner's CR and LF were two Enters.
    const std::vector<std::string> runs = station.storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    // The configuration's hash in the row ties the run to the exact bytes of the file it was
    // tested under.
    EXPECT_EQ(runs[0], "KX-000105|PASS|" + station.setup->configSha256 + "|张三|");
    // The average time differs from run to run, so the text after its label is taken from the
    // window's own answer and only the rest is really compared. If the label were missing,
    // section() would give an empty string and the comparison would fail.
    EXPECT_EQ(station.counts(), QStringLiteral("已测 1\n合格 1\n不合格 0\n一次合格率 100.0 %\n平均每张板卡 ") +
                                    station.counts().section(QStringLiteral("平均每张板卡 "), 1))
        << station.counts().toStdString();
    EXPECT_EQ(station.lastTen(), QStringList{QStringLiteral("KX-000105  PASS")});
    const auto files = station.reports();
    ASSERT_EQ(files.size(), 3u);
    // rfind with position 0 can match only at the start, so 0 means "begins with". The same form
    // is used for the banners and rows below.
    for (const fs::path& f : files) EXPECT_EQ(f.stem().string().rfind("KX-000105_", 0), 0u) << f;
    // The run's row names the three files it wrote (sorted: .html, .json, .xml).
    EXPECT_EQ(station.storedFiles(), (std::vector<std::string>{files[1].string() + "|" + files[2].string() + "|" +
                                                               files[0].string() + "|"}));

    // The verdict stays as the operator types the next serial, until its Enter.
    QTest::keyClicks(station.serialField(), QStringLiteral("KX-0001"));
    EXPECT_TRUE(station.bannerName().startsWith(QStringLiteral("合格 PASS")));
}

// Each row must be stopped before a run exists: no state change, no report, no stored row.
TEST(StationWindow, ASerialOffThePatternOrThatCannotNameAFileIsRefusedAndNothingRuns)
{
    Station station("refused");
    ASSERT_TRUE(station.window);
    station.signIn();
    // "KX-000105/2" and "COM1" do not match the pattern KX-[0-9]{6} either, but the message is
    // about the file name, so that rule has to be asked before the pattern. "kx-000105" shows that
    // the pattern minds upper and lower case.
    const struct {
        const char* serial;
        const char* says;
    } cases[] = {
        {"KX-12", "不符合本产线的格式 KX-[0-9]{6}"},
        {"kx-000105", "不符合"},
        {"KX-000105/2", "不能作为文件名"},
        {"COM1", "不能作为文件名"},
        {"   ", "序列号为空"},
    };
    // One station serves all rows; scan() clears the field, so no row sees the text of the one
    // before.
    for (const auto& c : cases) {
        station.scan(QString::fromUtf8(c.serial));
        EXPECT_EQ(station.window->state(), StationWindow::State::Idle) << c.serial;
        EXPECT_TRUE(station.refusal().contains(QString::fromUtf8(c.says)))
            << c.serial << ": " << station.refusal().toStdString();
        // The banner goes on asking for a serial; the reason stands in the refusal label alone.
        EXPECT_TRUE(station.bannerName().startsWith(QStringLiteral("请扫描序列号"))) << c.serial;
    }
    EXPECT_TRUE(station.reports().empty());
    EXPECT_TRUE(station.storedRuns().empty());
}

TEST(StationWindow, WithoutTheOperatorsNameNoRunStarts)
{
    Station station("operator");
    ASSERT_TRUE(station.window);
    // The keys go straight to the serial field although nobody has signed in, so the missing name
    // has to be caught at the Enter and not by the focus.
    station.scan(QStringLiteral("KX-000105"));
    EXPECT_EQ(station.window->state(), StationWindow::State::Idle);
    EXPECT_TRUE(station.refusal().contains(QStringLiteral("操作员"))) << station.refusal().toStdString();
    // The focus lands where the missing name is to be typed.
    EXPECT_TRUE(station.find<QLineEdit>("txtOperator")->hasFocus());
}

// A card fault fails the card; a missing loopback plug points at the bench.
TEST(StationWindow, AFailNamesTheFailedStepAndABenchFaultAsksForTheFixture)
{
    // Both faults break the same step, so what differs is how the failure is counted. stuck0=04 is
    // an attempt of the card: one tested, one failed, 0.0 %. Without the loopback plug the run is
    // tested but neither passed nor failed, and with no attempt to divide by, the yield is a dash.
    const struct {
        const char* fault;
        const char* word;
        const char* counted; // what the shift's counters say of it
        const char* listed;
    } cases[] = {
        {"--sim-fault=stuck0=04", "不合格 FAIL", "已测 1\n合格 0\n不合格 1\n一次合格率 0.0 %", "KX-000107  FAIL"},
        // No attempt of the card's: its yield waits for the retest.
        {"--sim-no-loopback", "检查夹具", "已测 1\n合格 0\n不合格 0\n一次合格率 —", "KX-000107  检查夹具"},
    };
    for (const auto& c : cases) {
        // The fault is a command line option, so each row needs a station of its own. The name can
        // be used again because the previous one has removed its folder.
        Station station("verdicts", {c.fault});
        ASSERT_TRUE(station.window);
        station.signIn();
        ASSERT_TRUE(station.scanAndWait(QStringLiteral("KX-000107"))) << c.fault;
        const std::string banner = station.bannerName().toStdString();
        EXPECT_EQ(banner.rfind(c.word, 0), 0u) << c.fault << ": " << banner;
        // The step as the operator's language names it, then its sentence.
        EXPECT_NE(banner.find("数字 I/O："), std::string::npos) << c.fault << ": the failed step's sentence: " << banner;
        EXPECT_EQ(station.stepCell(kx::check::Step::Digital, 1), QStringLiteral("失败")) << c.fault;
        const std::vector<std::string> runs = station.storedRuns();
        ASSERT_EQ(runs.size(), 1u) << c.fault;
        // The store files the bench fault as FAIL too; it is the banner, the counters and the list
        // that tell the two apart.
        EXPECT_EQ(runs[0].rfind("KX-000107|FAIL|", 0), 0u) << runs[0];
        // A restart reads the shift again from the store.
        station.window = std::make_unique<StationWindow>(*station.setup, station.store.get(), station.history.get());
        station.waitForTheStore();
        // The line with the average time follows and varies, so only the beginning is compared.
        EXPECT_TRUE(station.counts().startsWith(QString::fromUtf8(c.counted))) << c.fault << ": " << station.counts().toStdString();
        EXPECT_EQ(station.lastTen(), QStringList{QString::fromUtf8(c.listed)}) << c.fault;
    }
}

// An error is no verdict on the card: the lookup gives the reason, later steps stay not run, and
// the run is still filed and reported.
TEST(StationWindow, ACardNotFoundIsAnErrorWithTheReasonOnItsLookup)
{
    // The simulated backend has no card 2, so the run ends at its first contact with the card.
    Station station("nocard", {"--card-no", "2"});
    ASSERT_TRUE(station.window);
    station.signIn();
    ASSERT_TRUE(station.scanAndWait(QStringLiteral("KX-000108")));
    const std::string banner = station.bannerName().toStdString();
    EXPECT_EQ(banner.rfind("错误 ERROR: 未找到板卡 2", 0), 0u) << banner;
    EXPECT_EQ(station.stepCell(kx::check::Step::Lookup, 1), QStringLiteral("错误"));
    EXPECT_EQ(station.stepCell(kx::check::Step::Digital, 1), QStringLiteral("未运行"));
    const std::vector<std::string> runs = station.storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    // The row carries the configuration's hash even though no step judged the card.
    EXPECT_EQ(runs[0].rfind("KX-000108|ERROR|" + station.setup->configSha256, 0), 0u) << runs[0];
    EXPECT_EQ(station.reports().size(), 3u) << "the reports say why there is no verdict";
}

TEST(StationWindow, ARetestKeepsTheFirstRunsReports)
{
    Station station("retest");
    ASSERT_TRUE(station.window);
    station.signIn();
    ASSERT_TRUE(station.scanAndWait(QStringLiteral("KX-000105")));
    const auto first = station.reports();
    ASSERT_EQ(first.size(), 3u);
    std::stringstream firstHtml;
    // Reads the first page whole, to compare it byte for byte after the second run.
    firstHtml << std::ifstream(first[0]).rdbuf();
    station.scan(QStringLiteral("KX-000105"));
    // The card passed a moment ago, so the scan ends in the question and the run needs an Enter of
    // its own.
    ASSERT_EQ(station.window->state(), StationWindow::State::AskRetest);
    // An Enter right after the scan counts as the scanner's line end. After this pause the next
    // one is taken as a person's answer.
    QTest::qWait(300);
    QSignalSpy finished(station.window.get(), &StationWindow::runFinished);
    QTest::keyClick(station.serialField(), Qt::Key_Return);
    ASSERT_TRUE(finished.wait(120000));
    const auto both = station.reports();
    ASSERT_EQ(both.size(), 6u) << "the second run has files of its own";
    std::stringstream stillHtml;
    stillHtml << std::ifstream(first[0]).rdbuf();
    // Six files alone would not show that the first page was left as it was; its content does.
    EXPECT_EQ(stillHtml.str(), firstHtml.str()) << first[0];
    EXPECT_EQ(station.storedRuns().size(), 2u);
}

TEST(StationWindow, ASerialThatPassedIsAskedAboutBeforeItRunsAgain)
{
    Station station("asked");
    ASSERT_TRUE(station.window);
    station.signIn();
    ASSERT_TRUE(station.scanAndWait(QStringLiteral("KX-000105")));
    // Scanned again: the question, and the scanner's own second Enter is no answer.
    station.scan(QStringLiteral("KX-000105"));
    EXPECT_EQ(station.window->state(), StationWindow::State::AskRetest);
    // The text goes on with the time of the pass, which changes, so only its beginning and its end
    // are compared.
    EXPECT_TRUE(station.refusal().startsWith(QStringLiteral("KX-000105 已于 今天 "))) << station.refusal().toStdString();
    EXPECT_TRUE(station.refusal().endsWith(QStringLiteral("合格：再测一次？（Enter 是，Esc 否）")));
    // The question stands in the refusal label, and the banner keeps the earlier verdict until a
    // run really starts.
    EXPECT_TRUE(station.bannerName().startsWith(QStringLiteral("合格 PASS")));
    // Esc: no run, and the next scan asks again.
    QTest::keyClick(station.serialField(), Qt::Key_Escape);
    EXPECT_EQ(station.window->state(), StationWindow::State::Idle);
    EXPECT_TRUE(station.refusal().isEmpty());
    EXPECT_EQ(station.storedRuns().size(), 1u);
    // The Esc is not remembered as an answer for this serial.
    station.scan(QStringLiteral("KX-000105"));
    ASSERT_EQ(station.window->state(), StationWindow::State::AskRetest);
    // Enter, as a person answers: the card is tested again.
    QTest::qWait(300);
    QSignalSpy finished(station.window.get(), &StationWindow::runFinished);
    QTest::keyClick(station.serialField(), Qt::Key_Return);
    // Running at once, without another wait for the store: the lookup was done before the question
    // was asked.
    EXPECT_EQ(station.window->state(), StationWindow::State::Running);
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(station.storedRuns().size(), 2u);
}

// The limit counts stored failures of the one serial. With 2, the first and the second scan run
// and both fail; the third finds two failures and is turned away.
TEST(StationWindow, ASerialThatFailedTheRetestLimitIsSentToRepairAndDoesNotRun)
{
    Station station("repair", {"--sim-fault", "stuck0=04"}, "retest_limit = 2\n");
    ASSERT_TRUE(station.window);
    station.signIn();
    ASSERT_TRUE(station.scanAndWait(QStringLiteral("KX-000109")));
    // No question comes in between, unlike for a serial that has passed.
    ASSERT_TRUE(station.scanAndWait(QStringLiteral("KX-000109"))) << "one failure is under the limit of 2";
    station.scan(QStringLiteral("KX-000109"));
    // The verdict of the last run stays up, so the state does not fall back to Idle as it does
    // after Esc.
    EXPECT_EQ(station.window->state(), StationWindow::State::Verdict);
    // The count comes from the stored runs, followed by the failed step and its sentence, so that
    // repair knows what to look for.
    EXPECT_TRUE(station.refusal().startsWith(QStringLiteral("待维修：已失败 2 次（数字 I/O：20 个图案，10 个不符）")))
        << station.refusal().toStdString();
    EXPECT_EQ(station.storedRuns().size(), 2u);
    // Another serial still runs.
    ASSERT_TRUE(station.scanAndWait(QStringLiteral("KX-000110")));
}

// The station's store as a slow server is: each read waits until the test
// lets it go.
class HeldStore final : public kx::store::Store {
public:
    // Keeps a reference only: the real store must outlive this one.
    explicit HeldStore(kx::store::Store& real) : real_(real) {}
    // Affects the queries that come after it; one that has already passed its wait is not stopped.
    void hold()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        // Notified after the lock is gone, so that a woken reader can take the mutex at once. All
        // are woken, as more than one query may be waiting.
        released_.notify_all();
    }
    kx::store::Engine engine() const override { return real_.engine(); }
    int schemaVersion() const override { return real_.schemaVersion(); }
    bool write(std::span<const kx::store::StoredRun> runs, kx::store::WriteCount* count, std::string* error) override
    {
        // Writes and readRun pass straight through; only query() is held back.
        return real_.write(runs, count, error);
    }
    std::optional<kx::store::StoredRun> readRun(const std::string& uuid, std::string* error) override
    {
        return real_.readRun(uuid, error);
    }
    std::optional<std::vector<kx::store::Row>> query(const std::string& sql, const std::vector<kx::store::Value>& parameters,
                                                     std::string* error) override
    {
        // Blocks the thread that calls it. Called on the window's thread it would stop the event
        // loop, and the test that has to call release() with it, which is just what the slow store
        // test is meant to catch.
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is checked before and after each wait, so a store that is not held does
        // not wait, and a wake-up without release() goes back to waiting.
        released_.wait(lock, [this] { return !held_; });
        // Released before the real query, so that hold() and release() do not have to wait for a
        // database read to end.
        lock.unlock();
        return real_.query(sql, parameters, error);
    }

private:
    kx::store::Store& real_;
    std::mutex mutex_;
    std::condition_variable released_;
    // Open at first, so that a new window's first reads get through.
    bool held_ = false;
};

// A store slow to answer: the window goes on painting and ticking while the
// serial is looked up, Enter does nothing meanwhile, and the run starts only
// once the answer has come, as it does with a quick store.
TEST(StationWindow, ASlowStoreNeverStallsTheWindowAndTheScanWaitsForItsAnswer)
{
    Station station("slow");
    ASSERT_TRUE(station.window);
    HeldStore held(*station.history);
    // The same setup and the same writing store, but every query goes through the held one.
    station.window = std::make_unique<StationWindow>(*station.setup, station.store.get(), &held);
    station.window->show();
    // The reads a new window starts with have to be over before hold(), or they would be what
    // keeps it waiting.
    station.waitForTheStore();
    station.signIn();
    held.hold();
    QLineEdit* field = station.serialField();
    // Typed by hand instead of by scan(), which would wait for an answer that cannot come yet.
    QTest::keyClicks(field, QStringLiteral("KX-000113"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(station.window->state(), StationWindow::State::LookingUp);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    QTest::qWait(300);
    // 300 ms at 10 ms allow about 30 ticks. Asking for 10 leaves room for a slow machine, while a
    // blocked thread would give hardly any.
    EXPECT_GE(ticks, 10) << "the window's thread was blocked";
    QTest::qWait(300); // past the scanner's line end: a person's Enter
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(station.window->state(), StationWindow::State::LookingUp) << "Enter starts nothing while the store is asked";
    EXPECT_TRUE(station.storedRuns().empty());

    // Made before the release, since the run can start as soon as the answer is in.
    QSignalSpy finished(station.window.get(), &StationWindow::runFinished);
    held.release();
    station.waitForTheStore();
    // The first Enter alone leads to the run. The Enter pressed during the lookup was dropped, not
    // kept for later, as the single stored run below confirms.
    EXPECT_EQ(station.window->state(), StationWindow::State::Running);
    ASSERT_TRUE(finished.wait(120000));
    station.waitForTheStore();
    EXPECT_EQ(station.storedRuns().size(), 1u) << "one run for the one serial";
    EXPECT_EQ(station.lastTen(), QStringList{QStringLiteral("KX-000113  PASS")});
    // Locals are destroyed in reverse order, so held would go before the Station's destructor gets
    // to its window.
    station.window.reset(); // before the held store it reads
}

// Takes the pages the station asks the desktop to open.
class PageOpener : public QObject {
    Q_OBJECT
public:
    // The handler is found by the slot's name and called through Qt's meta-object, so open has to
    // stay a slot with this spelling.
    PageOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The registration holds for the whole process. Left in place, it would point to a destroyed
    // object.
    ~PageOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    // Kept as a local path, so that it can be compared with the report's file name.
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

TEST(StationWindow, TheLastTenOpenTheirRunsPageByEnterOrAClickAndAMissingPageIsSaid)
{
    // Declared before the station and so destroyed after it: the window never outlives the handler
    // it opens pages through.
    PageOpener desktop;
    Station station("pages");
    ASSERT_TRUE(station.window);
    station.signIn();
    ASSERT_TRUE(station.scanAndWait(QStringLiteral("KX-000112")));
    const auto files = station.reports();
    ASSERT_EQ(files.size(), 3u);
    const QString page = QString::fromStdString(files[0].string());
    ASSERT_TRUE(page.endsWith(QStringLiteral(".html")));

    // Tab moves to the list on purpose; Enter there opens the run's page.
    auto* list = station.find<QListWidget>("lstLastTen");
    QTest::keyClick(station.serialField(), Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(desktop.opened, QStringList{page});
    EXPECT_TRUE(station.refusal().isEmpty()) << station.refusal().toStdString();
    // An item view takes its mouse events on the viewport, and visualItemRect is given in the
    // viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(desktop.opened, (QStringList{page, page}));

    // A scan while the list has the focus still reaches the serial field, whole.
    QTest::keyClicks(list, QStringLiteral("KX-0001"));
    EXPECT_TRUE(station.serialField()->hasFocus());
    // The first character, which moved the focus, must not be lost: all seven have to arrive.
    EXPECT_EQ(station.serialField()->text(), QStringLiteral("KX-0001"));
    QTest::keyClick(station.serialField(), Qt::Key_Tab);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(station.serialField()->hasFocus());

    // A page gone since: said in the window, nothing opened.
    fs::remove(files[0]);
    QTest::keyClick(station.serialField(), Qt::Key_Tab);
    QTest::keyClick(list, Qt::Key_Return);
    // Still the two from the Enter and the click before.
    EXPECT_EQ(desktop.opened.size(), 2);
    EXPECT_TRUE(station.refusal().startsWith(QStringLiteral("KX-000112 的报告 ") + page + QStringLiteral(" 已不存在")))
        << station.refusal().toStdString();
}

TEST(StationWindow, ClosingTheStationMidRunStopsTheCheckAndFilesItAsAnError)
{
    Station station("closed");
    ASSERT_TRUE(station.window);
    station.signIn();
    station.scan(QStringLiteral("KX-000111"));
    ASSERT_EQ(station.window->state(), StationWindow::State::Running);
    // Lets the check get under way, so that closing it interrupts a run and not merely a start.
    QTest::qWait(300);
    station.window.reset(); // stops the run at its next driver call and waits for it
    const std::vector<std::string> runs = station.storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].rfind("KX-000111|ERROR|", 0), 0u) << runs[0];
    std::string error;
    // The reason is read from the error column, which storedRuns() does not select.
    auto opened = kx::store::Store::open((station.folder / "runs.sqlite").string(), &error);
    ASSERT_TRUE(opened) << error;
    const auto why = opened->query("SELECT error FROM run", {}, &error);
    // Both conditions guard the access to the first row in the next check.
    ASSERT_TRUE(why && why->size() == 1) << error;
    EXPECT_EQ(std::get<std::string>((*why)[0][0]), "interrupted (the station was closed)");
    // The reports are written for an interrupted run too, before the window's destructor returns.
    EXPECT_EQ(station.reports().size(), 3u);
}

TEST(StationWindow, SpeaksEnglishWhenAskedTo)
{
    // The translation belongs to the whole application and must be in place before the window
    // builds its texts.
    ASSERT_TRUE(installStationTranslation(kx::Language::English));
    {
        Station station("english", {"--language", "en"});
        ASSERT_TRUE(station.window);
        EXPECT_EQ(station.window->windowTitle(), QStringLiteral("KX4160 production test station"));
        EXPECT_EQ(station.bannerName(), QStringLiteral("Scan a serial"));
        station.signIn(QStringLiteral("Li"));
        station.scan(QStringLiteral("KX-1"));
        EXPECT_TRUE(station.refusal().startsWith(QStringLiteral("Refused: the serial KX-1 does not match")))
            << station.refusal().toStdString();
    }
    // The other tests compare Chinese texts, so the language is put back. The inner block has
    // destroyed the English window by then.
    installStationTranslation(kx::Language::Chinese);
}

} // namespace

#include "test_station_window.moc"
