// What both windows are made with: controls at their twips places, and the
// message box that does not block its caller.
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include "tests/widgets/Bench.h"
#include "ui/Controls.h"
#include "ui/SaveFolder.h"
#include "ui/Text.h"
#include "ui/UserMessage.h"
#include "ui/WindowPlacement.h"

using namespace kx;
using namespace kx::test;

TEST(UiControls, EachKindCarriesItsNameTextAndTwipsPlaceInItsParent)
{
    QWidget window;
    QGroupBox* frame = makeFrame(&window, QStringLiteral("Frame1"), QStringLiteral("基地址"), 120, 120, 5412, 1212);
    // The rows build their controls while the table is being initialized, so the frame, which is
    // the parent of two of them, has to be made above. Places of the label and the text box count
    // from the frame's corner, as geometry() does, so one formula checks nested and top-level
    // controls alike.
    const struct {
        QWidget* made;
        const char* name;
        const char* text;
        int l, t, wd, ht;
    } cases[] = {
        {frame, "Frame1", "基地址", 120, 120, 5412, 1212},
        {makeLabel(frame, QStringLiteral("Label3_0"), QStringLiteral("卡号"), 480, 240, 360, 180), "Label3_0", "卡号",
         480, 240, 360, 180},
        {makeTextBox(frame, QStringLiteral("txtCardNo"), QStringLiteral("1"), 600, 480, 252, 372), "txtCardNo", "1",
         600, 480, 252, 372},
        {makeButton(&window, QStringLiteral("cmdAD"), QStringLiteral("A/D"), 120, 4344, 996, 300), "cmdAD", "A/D", 120,
         4344, 996, 300},
    };
    // Each edge and size is rounded by itself: at 96 dpi the frame's 120 twips give 8 pixels, its
    // width of 5412 gives 360.8, so 361, and its height of 1212 gives 80.8, so 81.
    const double dx = window.logicalDpiX();
    const double dy = window.logicalDpiY();
    for (const auto& c : cases) {
        EXPECT_EQ(c.made->objectName(), QString::fromLatin1(c.name));
        QString text;
        // QWidget has no common text accessor, and a group box calls its text a title. A kind
        // missing from this chain leaves text empty and fails the comparison below.
        if (auto* g = qobject_cast<QGroupBox*>(c.made)) text = g->title();
        else if (auto* l = qobject_cast<QLabel*>(c.made)) text = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(c.made)) text = e->text();
        else if (auto* b = qobject_cast<QPushButton*>(c.made)) text = b->text();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(c.made->geometry(), QRect(px(c.l, dx), px(c.t, dy), px(c.wd, dx), px(c.ht, dy))) << c.name;
    }
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtCardNo"))->textMargins(), QMargins(0, 0, 0, 0));
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("cmdAD"))->autoDefault()); // Enter clicks it
}

TEST(UiText, StdStringsAreUtf8)
{
    // Each Chinese character is three bytes in UTF-8, so a conversion taking one byte per
    // character would yield twelve characters here instead of four.
    EXPECT_EQ(qs("数据丢失 E000"), QStringLiteral("数据丢失 E000"));
    EXPECT_EQ(qs(""), QString());
}

TEST(UiUserMessage, ShowsWithoutBlockingAndGoesWhenClosed)
{
    QWidget window;
    window.show();
    const struct {
        QWidget* parent;
        Qt::WindowModality modality;
    } cases[] = {{&window, Qt::WindowModal}, {nullptr, Qt::ApplicationModal}};
    for (const auto& c : cases) {
        // The box deletes itself after closing, so a QPointer is held: it turns null at that
        // moment, where a plain pointer would dangle.
        QPointer<QMessageBox> box = showUserMessage(c.parent, QStringLiteral("数据丢失"));
        // Back here at once, with the box open.
        ASSERT_FALSE(box.isNull());
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), QStringLiteral("数据丢失"));
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8(kAppTitle));
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->windowModality(), c.modality);
        EXPECT_EQ(box->parentWidget(), c.parent);

        box->close();
        // No event loop runs in this test, so the pending delete is delivered by hand; until then
        // the closed box still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull()) << "a closed box is deleted";
    }
}

TEST(UiSaveFolder, LastFolderThenDocumentsThenHomeNeverTheCurrentFolder)
{
    // A home of its own, with the platform's settings of user folders in it.
    QTemporaryDir home, elsewhere;
    ASSERT_TRUE(home.isValid() && elsewhere.isValid());
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString oldCurrent = QDir::currentPath();
    // Both variables are set before the first saveFolder call. On Linux, Qt reads the place of
    // Documents from a settings file under XDG_CONFIG_HOME, so the real user's file could
    // otherwise move it out of the temporary home.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path())); // as the program started from a project folder
    const QString docs = QDir(home.path()).filePath(QStringLiteral("Documents"));
    const QString last = QDir(home.path()).filePath(QStringLiteral("records"));

    const struct {
        const char* what;
        bool docsExist, lastExists;
        QString lastGiven, want;
    } cases[] = {
        {"no documents folder, nothing chosen", false, false, QString(), home.path()},
        {"a documents folder", true, false, QString(), docs},
        {"the folder chosen last", true, true, last, last},
        {"the folder chosen last, since removed", true, false, last, docs},
        {"nothing but home", false, false, last, home.path()},
    };
    for (const auto& c : cases) {
        // Every row starts from a bare home: the third creates the last folder, which the fourth
        // needs gone, and the fourth creates Documents, which the fifth needs gone.
        QDir(docs).removeRecursively();
        QDir(last).removeRecursively();
        if (c.docsExist) QDir().mkpath(docs);
        if (c.lastExists) QDir().mkpath(last);
        // Canonical paths make a temporary folder reached through a symbolic link compare equal.
        // They are empty for a folder that doesn't exist, so each row's wanted folder has to be
        // present.
        EXPECT_EQ(QDir(saveFolder(c.lastGiven)).canonicalPath(), QDir(c.want).canonicalPath()) << c.what;
        EXPECT_NE(QDir(saveFolder(c.lastGiven)).canonicalPath(), QDir(elsewhere.path()).canonicalPath()) << c.what;
    }

    // Leave the temporary folder before its QTemporaryDir removes it at the end of the scope.
    QDir::setCurrent(oldCurrent);
    qputenv("HOME", oldHome);
    // A null value means the variable was not set at all, which differs from set but empty, so it
    // is removed again.
    if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
}

// A second window beside a first on a 1000 x 700 screen: the first at
// 100,100, 400 x 300 (right edge 499, bottom 399); the second designed at
// 300,200 overlapping it, with the first's panel at 300..399 x 150..249.
TEST(UiWindowPlacement, BesideTheFirstWindowWholeThenAtHalfItsSizeAtLeastElseClearOfItsPanel)
{
    const QRect area(0, 0, 1000, 700);
    const QRect first(100, 100, 400, 300);
    const QRect panel(300, 150, 100, 100);
    const struct {
        const char* what;
        QSize size;    // the second window's
        QSize minimum; // the least it opens at beside the first
        QRect placed;
    } cases[] = {
        {"whole, right of it, at the design's height", {450, 300}, {225, 150}, {500, 200, 450, 300}},
        {"whole, below it, as far right as its design", {900, 300}, {450, 150}, {100, 400, 900, 300}},
        {"whole, below it, moved left to fit", {800, 300}, {400, 150}, {200, 400, 800, 300}},
        {"shorter, below it, where that shows more than right of it", {800, 350}, {400, 175}, {200, 400, 800, 300}},
        {"narrower, right of it, where below is too low", {900, 650}, {450, 325}, {500, 50, 500, 650}},
        {"no room at its least: beside the panel, narrowed", {900, 650}, {600, 325}, {400, 50, 600, 650}},
    };
    for (const auto& c : cases) {
        const QRect design(QPoint(300, 200), c.size);
        EXPECT_EQ(chooseFrameBeside(design, c.minimum, area, first, panel), c.placed) << c.what;
    }
    // Where it clears the first at its design place, it stays there.
    EXPECT_EQ(chooseFrameBeside(QRect(520, 120, 300, 200), {150, 100}, area, first, panel), QRect(520, 120, 300, 200));
}
