#include "ui/HelpMenu.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

namespace kx {
namespace {

// The translators' context of these texts.
class HelpMenu {
    Q_DECLARE_TR_FUNCTIONS(kx::HelpMenu)
};

} // namespace

QString installedManual()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    QStringList candidates;
#ifdef _WIN32
    candidates << programDir.filePath(QStringLiteral("README.txt"));
#else
    candidates << programDir.filePath(QStringLiteral("../share/doc/kx4160-test/README.md"));
#endif
#ifdef KX_SOURCE_README
    candidates << QStringLiteral(KX_SOURCE_README);
#endif
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile()) return QFileInfo(path).canonicalFilePath();
    return {};
}

void showAbout(QWidget* window)
{
    const QString manual = installedManual();
    QString where;
#ifdef _WIN32
    where = manual.isEmpty() ? HelpMenu::tr("说明书 README.txt 应在程序所在的文件夹中，但没有找到。")
                             : HelpMenu::tr("说明书：%1").arg(QDir::toNativeSeparators(manual));
#else
    where = manual.isEmpty() ? HelpMenu::tr("说明书：man kx4160-test、man kx4160-check、man kx4160-station、man kx4160-results（README 没有找到）。")
                             : HelpMenu::tr("说明书：%1；另见 man kx4160-test、man kx4160-check、man kx4160-station、man kx4160-results。").arg(manual);
#endif
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setWindowTitle(HelpMenu::tr("关于 KX4160测试程序"));
    box->setText(HelpMenu::tr("KX4160测试程序 %1").arg(QCoreApplication::applicationVersion()));
    box->setInformativeText(HelpMenu::tr("KX4160 PCI 数据采集卡的测试程序：kx4160-test（两个窗口）、kx4160-check（命令行的板卡检查）、kx4160-station（生产线的操作员工位）与 kx4160-results（结果库的查询）。"
                               "\n\n许可证：MIT（见 LICENSE）；所用的 Qt 依 LGPL 以其共享库使用。\n\n%1")
                                .arg(where));
    box->setIcon(QMessageBox::Information);
    QPushButton* open = nullptr;
    if (!manual.isEmpty()) {
        open = box->addButton(HelpMenu::tr("打开说明书"), QMessageBox::ActionRole);
        open->setObjectName(QStringLiteral("openManual"));
        // The box stays open: the manual opens beside it.
        QObject::disconnect(open, nullptr, box, nullptr);
        QObject::connect(open, &QPushButton::clicked, box,
                         [manual] { QDesktopServices::openUrl(QUrl::fromLocalFile(manual)); });
    }
    box->addButton(QMessageBox::Ok);
    box->setWindowModality(Qt::WindowModal);
    box->show();
}

void addHelpMenu(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("menuBar"));
    QMenu* help = bar->addMenu(HelpMenu::tr("帮助(&H)"));
    help->setObjectName(QStringLiteral("menuHelp"));
    QAction* about = help->addAction(HelpMenu::tr("关于 KX4160测试程序(&A)…"));
    about->setObjectName(QStringLiteral("actionAbout"));
    about->setShortcut(QKeySequence::HelpContents);
    about->setShortcutContext(Qt::WindowShortcut);
    window->addAction(about); // F1 anywhere in the window
    QObject::connect(about, &QAction::triggered, window, [window] { showAbout(window); });
    if (QLayout* layout = window->layout()) layout->setMenuBar(bar);
}

} // namespace kx
