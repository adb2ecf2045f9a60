/*
 * Shows one state of the station at a time as a word, a detail text and a pair of colours. The
 * prompt, running and verdict calls all go through paint(), which replaces everything the previous
 * state set. Letter sizes are kept apart from this: they follow the banner's height on each
 * resize.
 */
#include "station/VerdictBanner.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace kx::station {

VerdictBanner::VerdictBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("banner"));
    setAutoFillBackground(true);
    lblVerdict = new QLabel(this);
    lblVerdict->setObjectName(QStringLiteral("lblVerdict"));
    lblVerdict->setAlignment(Qt::AlignCenter);
    lblDetail = new QLabel(this);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    lblDetail->setAlignment(Qt::AlignCenter);
    lblDetail->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblVerdict, 3);
    layout->addWidget(lblDetail, 1);
    // Comes last because paint() writes to both labels.
    showPrompt();
}

int VerdictBanner::verdictPixelSize() const
{
    // Before the first resize sets a pixel size, Qt reports -1 here for a font sized in points.
    return lblVerdict->font().pixelSize();
}

void VerdictBanner::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Cap letters are about 0.7 of the font's pixel size: 110 px keeps them
    // above 72 px in a banner of a third of 768.
    QFont big = lblVerdict->font();
    // At a height of 256 this gives 256 * 45 / 100 = 115 px; below 245 the floor of 110 decides.
    big.setPixelSize(std::max(110, event->size().height() * 45 / 100));
    big.setBold(true);
    lblVerdict->setFont(big);
    QFont small = lblDetail->font();
    small.setPixelSize(std::max(20, event->size().height() / 11));
    lblDetail->setFont(small);
}

void VerdictBanner::paint(const QString& word, const QString& detail, const QString& background,
                          const QString& foreground)
{
    // Qt style sheets write the "::" of a namespace as "--". Naming the class keeps the background
    // rule off the labels.
    setStyleSheet(QStringLiteral("kx--station--VerdictBanner { background: %1; } QLabel { color: %2; }")
                      .arg(background, foreground));
    lblVerdict->setText(word);
    lblDetail->setText(detail);
    setAccessibleName(detail.isEmpty() ? word : word + QStringLiteral(": ") + detail);
}

void VerdictBanner::showPrompt()
{
    paint(tr("请扫描序列号"), QString(), QStringLiteral("#d8d8d8"), QStringLiteral("#202020"));
}

void VerdictBanner::showRunning(const QString& serial)
{
    paint(tr("测试中"), serial, QStringLiteral("#2a4d80"), QStringLiteral("#ffffff"));
}

void VerdictBanner::showVerdict(const BannerVerdict& verdict)
{
    QStringList lines;
    for (const std::string& line : verdict.lines) lines << QString::fromStdString(line);
    const QString detail = lines.join(QLatin1Char('\n'));
    switch (verdict.kind) {
    case BannerKind::Pass:
        paint(QStringLiteral("合格 PASS"), detail, QStringLiteral("#1e8c32"), QStringLiteral("#ffffff"));
        break;
    case BannerKind::Fail:
        paint(QStringLiteral("不合格 FAIL"), detail, QStringLiteral("#c81e1e"), QStringLiteral("#ffffff"));
        break;
    case BannerKind::Error:
        paint(QStringLiteral("错误 ERROR"), detail, QStringLiteral("#f0a000"), QStringLiteral("#000000"));
        break;
    case BannerKind::Fixture:
        // Shares its colours with Error, so the word and this instruction, put before the steps'
        // sentences, tell the two apart.
        paint(QStringLiteral("检查夹具"), tr("检查夹具，然后重新测试这块板卡") + QLatin1Char('\n') + detail,
              QStringLiteral("#f0a000"), QStringLiteral("#000000"));
        break;
    }
}

} // namespace kx::station
