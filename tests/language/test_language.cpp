// The windows' language: Chinese as designed whatever the system's locale
// (this test program runs with an English one), English on request with no
// Chinese left in either window or their message boxes, Qt's own texts in the
// same language, and in both languages every text fitting its control.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "acquisition/FrmMultiBuf.h"
#include "acquisition/WaveformView.h"
#include "console/TestKX4160.h"
#include "tests/widgets/Bench.h"
#include "ui/HelpMenu.h"
#include "ui/Translations.h"

using namespace kx;
using namespace kx::test;

namespace {

// This program's system locale is English, set before main creates the
// QApplication, which reads it.
const bool kEnglishSystemLocale = [] {
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LANGUAGE", "en");
    return true;
}();

bool hasChinese(const QString& s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
    }
    return false;
}

// Every text a person sees in a window: its title, and the texts of its
// labels, buttons, frames and text boxes.
QStringList visibleTexts(const QWidget& window)
{
    QStringList texts{window.windowTitle()};
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        if (auto* l = qobject_cast<const QLabel*>(w)) texts << l->text();
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) texts << b->text();
        if (auto* g = qobject_cast<const QGroupBox*>(w)) texts << g->title();
        if (auto* e = qobject_cast<const QLineEdit*>(w)) texts << e->text();
    }
    return texts;
}

// Both windows as a user gets to see them: the main window, and the
// acquisition window a second after Start.
struct Program {
    Program() : main(bench.driver(), bench.acquisition)
    {
        main.show();
        click(main, "cmdAD");
        acq = main.acquisitionWindow();
        acq->setClock(bench.clock);
        acq->holdTimerAD(true);
        click(*acq, "cmdStart");
        for (int i = 0; i < 2; ++i) {
            bench.clock.advance(0.5);
            acq->runTick();
        }
        QApplication::processEvents();
    }
    ~Program() { dismissMessageBoxes(); }

    Bench bench;
    TestKX4160 main;
    FrmMultiBuf* acq = nullptr;
};

class LanguageTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override { ASSERT_TRUE(installTranslations(GetParam()).isEmpty()) << "a translation is missing"; }
    void TearDown() override { installTranslations(Language::Chinese); }
};

class EnglishUi : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(installTranslations(Language::English).isEmpty()); }
    void TearDown() override { installTranslations(Language::Chinese); }
};

QString okButtonText()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
    return box.button(QMessageBox::Ok)->text();
}

QString fileDialogLookIn()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return label ? label->text() : QString();
}

} // namespace

TEST(ChineseByDefault, TheWindowsAndQtsOwnTextsAreChineseUnderAnEnglishSystemLocale)
{
    ASSERT_EQ(QLocale::system().language(), QLocale::English) << "the test is meant to run under an English locale";
    installTranslations(Language::Chinese);
    Program p;
    EXPECT_EQ(p.main.windowTitle(), QStringLiteral("KX4160测试程序"));
    EXPECT_EQ(child<QPushButton>(p.main, "cmdIOBase")->text(), QStringLiteral("得到板卡的基地址"));
    EXPECT_EQ(child<QLabel>(p.main, "Label3_3")->text(), QStringLiteral("输出："));
    EXPECT_EQ(p.acq->windowTitle(), QStringLiteral("多缓冲区采集方式"));
    EXPECT_EQ(child<QPushButton>(*p.acq, "cmdStart")->text(), QStringLiteral("开始采集"));
    EXPECT_EQ(okButtonText(), QStringLiteral("确定"));
    EXPECT_TRUE(hasChinese(fileDialogLookIn())) << fileDialogLookIn().toStdString();
}

TEST_F(EnglishUi, LeavesNoChineseInEitherWindowOrTheirMessageBoxes)
{
    Program p;
    EXPECT_EQ(p.main.windowTitle(), QStringLiteral("KX4160 Test Program"));
    EXPECT_EQ(p.acq->windowTitle(), QStringLiteral("Multi-Buffer Acquisition"));
    QStringList texts = visibleTexts(p.main) + visibleTexts(*p.acq);

    // Every message box the two windows have: each refusal of the console,
    // the data-loss warning and a recording that cannot start.
    const struct {
        const char* box;
        const char* text;
        const char* button;
    } refusals[] = {
        {"txtCardNo", "x", "cmdIOBase"}, {"txtOutput0", "10000", "cmdOutput"}, {"txtClkOutput", "70000", "cmdClk"},
        {"TXTDA0", "8000", "CMDDA0"},    {"TXTDA1", "8000", "CMDDA1"},         {"txtIOBase", "NO", "cmdOutput"},
    };
    for (const auto& r : refusals) {
        child<QLineEdit>(p.main, r.box)->setText(QString::fromLatin1(r.text));
        click(p.main, r.button);
        child<QLineEdit>(p.main, "txtIOBase")->setText(QStringLiteral("E000"));
    }
    p.bench.clock.advance(10); // far more blocks than the driver holds
    p.acq->runTick();
    p.acq->setRecordFileChooser([](const QString&) { return QStringLiteral("/nonexistent/folder/rec.csv"); });
    click(*p.acq, "cmdRecord");
    const std::vector<QMessageBox*> boxes = openMessageBoxes();
    EXPECT_EQ(boxes.size(), 8u) << "six refusals, the data loss, the recording";
    for (QMessageBox* box : boxes) {
        texts << box->text();
        for (QAbstractButton* b : box->buttons()) texts << b->text();
    }
    for (int c = 0; c < 4; ++c) texts << WaveformView::traceName(c);

    for (const QString& t : texts) EXPECT_FALSE(hasChinese(t)) << t.toStdString();
    // Placeholders stay as designed.
    EXPECT_TRUE(texts.contains(QStringLiteral("Text1")) || texts.contains(QStringLiteral("00")));
    EXPECT_EQ(okButtonText(), QStringLiteral("OK"));
    EXPECT_EQ(fileDialogLookIn(), QStringLiteral("Look in:"));
}

TEST_P(LanguageTest, AReopenedAcquisitionWindowShowsItsPlaceholders)
{
    Program p;
    p.acq->close();
    click(p.main, "cmdAD");
    EXPECT_EQ(child<QLabel>(*p.acq, "lblBlock")->text(), QStringLiteral("Label2"));
    EXPECT_EQ(child<QLabel>(*p.acq, "lblptr")->text(), QStringLiteral("Label3"));
    EXPECT_EQ(child<QLabel>(*p.acq, "lblAD_0")->text(), QStringLiteral("0.000"));
}

// Nothing is cut off or covered: each text fits its control, a control lies
// inside its frame or window, and no two controls side by side overlap.
TEST_P(LanguageTest, EveryTextFitsItsControlAndNoControlCoversAnother)
{
    Program p;
    QTemporaryDir dir; // recording, so that its button shows its longer text
    p.acq->setRecordFileChooser([&dir](const QString&) { return dir.filePath(QStringLiteral("rec.csv")); });
    click(*p.acq, "cmdRecord");
    ASSERT_TRUE(p.acq->isRecording());
    for (const QWidget* window : {static_cast<const QWidget*>(&p.main), static_cast<const QWidget*>(p.acq)}) {
        QList<const QWidget*> controls;
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window)) continue;
            if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                qobject_cast<const QGroupBox*>(w) || qobject_cast<const QLineEdit*>(w))
                controls << w;
        }
        ASSERT_GT(controls.size(), 20);
        for (const QWidget* w : controls) {
            const std::string name = w->objectName().toStdString();
            const QFontMetrics fm = w->fontMetrics();
            // Inside its window, or inside its frame's border line.
            const QWidget* parent = w->parentWidget();
            const int border = qobject_cast<const QGroupBox*>(parent) ? 2 : 0;
            EXPECT_TRUE(parent->rect().adjusted(border, border, -border, -border).contains(w->geometry()))
                << name << " sticks out of " << parent->objectName().toStdString();
            if (auto* l = qobject_cast<const QLabel*>(w)) {
                if (l->wordWrap())
                    EXPECT_LE(l->heightForWidth(l->contentsRect().width()), l->contentsRect().height()) << name;
                else
                    EXPECT_LE(fm.horizontalAdvance(l->text()), l->contentsRect().width()) << name;
            } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
                // A few pixels of the button's face on either side of its text.
                EXPECT_LE(fm.horizontalAdvance(b->text()) + 8, b->width()) << name << " \"" << b->text().toStdString() << '"';
            } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
                EXPECT_LE(fm.horizontalAdvance(g->title()), g->width()) << name;
            }
            // The design's frames overlap a little (its Frame4 and Frame5); what
            // they hold must not.
            const bool frame = qobject_cast<const QGroupBox*>(w) != nullptr;
            for (const QWidget* other : controls) {
                if (frame && qobject_cast<const QGroupBox*>(other)) continue;
                if (other != w && other->parentWidget() == w->parentWidget() && other < w) {
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << name << " and " << other->objectName().toStdString() << " overlap";
                }
            }
        }
    }
}

// Every text the sources give Qt to translate is in the .ts with a finished
// English translation: lupdate, run over the sources into a copy of the .ts,
// would add any that is missing as unfinished.
TEST(EnglishTranslation, CoversEveryTranslatableTextOfTheSources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ts = dir.filePath(QStringLiteral("en.ts"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_TS_FILE), ts));
    QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);
    const QString src = QStringLiteral(KX_SOURCE_DIR);
    QProcess lupdate;
    lupdate.start(QStringLiteral(KX_LUPDATE), {QStringLiteral("-silent"), QStringLiteral("-locations"),
                                               QStringLiteral("none"), QStringLiteral("-I"), src,
                                               src + QStringLiteral("/ui"), src + QStringLiteral("/acquisition"),
                                               src + QStringLiteral("/console"), src + QStringLiteral("/app"),
                                               QStringLiteral("-ts"), ts});
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    QFile file(ts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int messages = 0;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            EXPECT_TRUE(type.isEmpty()) << source.toStdString() << " is " << type.toStdString();
            EXPECT_FALSE(text.isEmpty()) << source.toStdString();
            EXPECT_FALSE(hasChinese(text)) << source.toStdString() << " -> " << text.toStdString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(messages, 40);
}

// Help in both windows, by F1 and by the 帮助 menu: the About box names the
// program's version, its licence and where its manual is (from the build
// tree: the sources' README, which its button opens), in the chosen language.
TEST_P(LanguageTest, BothWindowsHaveHelpByF1AndByTheirMenuInTheChosenLanguage)
{
    const bool english = GetParam() == Language::English;
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    Program p;
    for (QWidget* window : {static_cast<QWidget*>(&p.main), static_cast<QWidget*>(p.acq)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        auto* bar = window->findChild<QMenuBar*>(QStringLiteral("menuBar"));
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->actions().size(), 1);
        EXPECT_EQ(bar->actions()[0]->text(), english ? QStringLiteral("&Help") : QStringLiteral("帮助(&H)"));

        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F1);
        auto* about = window->findChild<QMessageBox*>(QStringLiteral("aboutBox"));
        ASSERT_NE(about, nullptr) << "F1 opens the About box";
        EXPECT_TRUE(about->text().contains(QStringLiteral("9.8.7"))) << about->text().toStdString();
        const QString info = about->informativeText();
        EXPECT_TRUE(info.contains(QStringLiteral("MIT"))) << info.toStdString();
        // A build tree for the package does not look in the sources: the box
        // then names the man pages, and offers nothing to open.
        const QString manual = installedManual();
        EXPECT_TRUE(info.contains(manual.isEmpty() ? QStringLiteral("man kx4160-test") : manual)) << info.toStdString();
        EXPECT_EQ(about->findChild<QPushButton*>(QStringLiteral("openManual")) != nullptr, !manual.isEmpty());
        QStringList texts = {about->windowTitle(), about->text(), info};
        for (QAbstractButton* b : about->buttons()) texts << b->text();
        for (const QString& t : texts) EXPECT_EQ(hasChinese(t), !english || t.contains(QStringLiteral("KX4160测试"))) << t.toStdString();
        about->close();
        QCoreApplication::processEvents();

        // The menu's one item does the same.
        bar->actions()[0]->menu()->actions()[0]->trigger();
        about = window->findChild<QMessageBox*>(QStringLiteral("aboutBox"));
        ASSERT_NE(about, nullptr) << "Help, About opens it";
        about->close();
        QCoreApplication::processEvents();
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LanguageTest, ::testing::Values(Language::Chinese, Language::English),
                         [](const ::testing::TestParamInfo<Language>& param) {
                             return param.param == Language::English ? "English" : "Chinese";
                         });
