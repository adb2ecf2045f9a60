#include "station/ShiftPanel.h"

#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "station/ShiftFigures.h"

namespace kx::station {

ShiftPanel::ShiftPanel(store::Store* store, std::string host, std::string backend, QWidget* parent)
    : QFrame(parent), store_(store), host_(std::move(host)), backend_(std::move(backend))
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
    lstLastTen->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("本班"), this));
    layout->addWidget(lblCounts);
    layout->addWidget(new QLabel(tr("最近十个序列号"), this));
    layout->addWidget(lstLastTen, 1);
    refresh();
}

void ShiftPanel::refresh()
{
    lstLastTen->clear();
    if (!store_) {
        lblCounts->setText(tr("（未配置结果库）"));
        return;
    }
    std::string error;
    const std::optional<ShiftFigures> f = shiftFigures(
        *store_, QDate::currentDate().toString(Qt::ISODate).toStdString(), host_, backend_, &error);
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
    for (const ShiftRun& r : f->lastTen)
        lstLastTen->addItem(QString::fromStdString(r.serial) + QStringLiteral("  ") +
                            (r.bench ? tr("检查夹具") : QString::fromStdString(r.verdict)));
}

} // namespace kx::station
