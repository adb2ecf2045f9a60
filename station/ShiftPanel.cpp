#include "station/ShiftPanel.h"

#include <QDate>
#include <QKeyEvent>
#include <QSaveFile>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "station/ShiftFigures.h"
#include "station/StoreReader.h"

namespace kx::station {

ShiftPanel::ShiftPanel(StoreReader* reader, std::string host, std::string backend, QWidget* parent)
    : QFrame(parent), reader_(reader), host_(std::move(host)), backend_(std::move(backend))
{
    setObjectName(QStringLiteral("shiftPanel"));
    setFrameShape(QFrame::StyledPanel);
    lblCounts = new QLabel(this);
    lblCounts->setObjectName(QStringLiteral("lblCounts"));
    QFont font = lblCounts->font();
    font.setPixelSize(16);
    lblCounts->setFont(font);
    lstLastTen = new QListWidget(this);
    lstLastTen->setObjectName(QStringLiteral("lstLastTen"));
    // Reached on purpose only, by Tab or a click: the serial field keeps the focus otherwise.
    lstLastTen->setFocusPolicy(Qt::StrongFocus);
    lstLastTen->installEventFilter(this);
    connect(lstLastTen, &QListWidget::itemClicked, this, [this](const QListWidgetItem* item) { choose(item); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("本班"), this));
    layout->addWidget(lblCounts);
    layout->addWidget(new QLabel(tr("最近十个序列号"), this));
    layout->addWidget(lstLastTen, 1);
    refresh();
}

namespace {
constexpr int kSerialRole = Qt::UserRole;
constexpr int kHtmlRole = Qt::UserRole + 1;

// What the panel shows, as text, into the file KX4160_STATION_SHIFT_DUMP
// names, each time it shows new figures: a shift run by a script
// (scripts/station-shift) compares it with the store and the reports, as
// no screen reader can read a window under Xvfb. Replaced whole, never read
// half-written.
void dumpShown(const QString& counts, const QListWidget& list)
{
    const QString path = qEnvironmentVariable("KX4160_STATION_SHIFT_DUMP");
    if (path.isEmpty()) return;
    QString text = counts + QLatin1Char('\n');
    for (int i = 0; i < list.count(); ++i) text += list.item(i)->text() + QLatin1Char('\n');
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.commit();
    }
}
} // namespace

void ShiftPanel::choose(const QListWidgetItem* item)
{
    if (item) emit reportChosen(item->data(kSerialRole).toString(), item->data(kHtmlRole).toString());
}

bool ShiftPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lstLastTen || event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        choose(lstLastTen->currentItem());
        return true;
    }
    // A scan while the list has the focus is a serial all the same.
    const QString typed = key->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    if (key->key() == Qt::Key_Escape || printable) {
        emit leftWith(printable ? typed : QString());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void ShiftPanel::refresh()
{
    if (!reader_) {
        lstLastTen->clear();
        lblCounts->setText(tr("（未配置结果库）"));
        return;
    }
    struct Answer {
        std::optional<ShiftFigures> figures;
        std::string error;
    };
    const std::string day = QDate::currentDate().toString(Qt::ISODate).toStdString();
    reader_->ask<Answer>(
        [day, host = host_, backend = backend_](store::Store& store) {
            Answer a;
            a.figures = shiftFigures(store, day, host, backend, &a.error);
            return a;
        },
        [this](Answer a) { showFigures(a.figures, a.error); });
}

void ShiftPanel::showFigures(const std::optional<ShiftFigures>& f, const std::string& error)
{
    lstLastTen->clear();
    if (!f) {
        lblCounts->setText(tr("无法读取本班的测试：%1").arg(QString::fromStdString(error)));
        return;
    }
    const std::optional<double> yield = f->firstPassYieldPct();
    lblCounts->setText(tr("已测 %1\n合格 %2\n不合格 %3\n一次合格率 %4\n平均每张板卡 %5 秒")
                           .arg(f->tested)
                           .arg(f->passed)
                           .arg(f->failed)
                           .arg(yield ? QString::number(*yield, 'f', 1) + QStringLiteral(" %") : QStringLiteral("—"))
                           .arg(QString::number(f->meanSeconds, 'f', 1)));
    for (const ShiftRun& r : f->lastTen) {
        auto* item = new QListWidgetItem(QString::fromStdString(r.serial) + QStringLiteral("  ") +
                                             (r.bench ? tr("检查夹具") : QString::fromStdString(r.verdict)),
                                         lstLastTen);
        item->setData(kSerialRole, QString::fromStdString(r.serial));
        item->setData(kHtmlRole, QString::fromStdString(r.htmlFile));
    }
    dumpShown(lblCounts->text(), *lstLastTen);
}

} // namespace kx::station
