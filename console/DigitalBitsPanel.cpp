#include "console/DigitalBitsPanel.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

#include "ui/Twips.h"

namespace kx {
namespace {

// Lamps: lit green for 1, dark for 0, grey until the first poll; a red mark
// under a bit whose input differs from the output.
const QColor kLampOn(0x22, 0xb1, 0x4c);
const QColor kLampOff(0x40, 0x40, 0x40);
const QColor kLampUnknown(0xc8, 0xc8, 0xc8);
const QColor kMark(0xd0, 0x20, 0x20);
// Toggles: amber while their bit is 1.
const QColor kToggleOn(0xff, 0xc8, 0x50);

void colour(QLabel* lamp, const QColor& background, const QColor& text)
{
    QPalette pal = lamp->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    lamp->setPalette(pal);
}

bool bitOf(uint8_t value, int bit) { return ((value >> bit) & 1) != 0; }

// The layout inside the frame, in twips: a caption column, then a column per
// bit, 7 at the left as the hex digits read.
constexpr int kCaptionLeft = 120;
constexpr int kCaptionWidth = 540;
constexpr int kColumnLeft = 720;
constexpr int kColumnStep = 420;
constexpr int kCellWidth = 360;
constexpr int kNoTop = 240, kOutTop = 480, kInTop = 900, kDiffTop = 1296;
constexpr int kCellHeight = 336, kLabelHeight = 228;

} // namespace

DigitalBitsPanel::DigitalBitsPanel(QWidget* parent) : QGroupBox(tr("开关量按位"), parent)
{
    setObjectName(QStringLiteral("fraBits"));

    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    lblBitsNo = label(QStringLiteral("lblBitsNo"), tr("位"));
    lblBitsOut = label(QStringLiteral("lblBitsOut"), tr("输出"));
    lblBitsIn = label(QStringLiteral("lblBitsIn"), tr("输入"));
    lblBitsDiff = label(QStringLiteral("lblBitsDiff"), tr("不同"));
    for (QLabel* l : {lblBitsNo, lblBitsOut, lblBitsIn, lblBitsDiff}) l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    for (int b = 0; b < kBits; ++b) {
        const auto i = static_cast<size_t>(b);
        lblBitNo[i] = label(QStringLiteral("lblBitNo_%1").arg(b), QString::number(b));

        auto* t = new QPushButton(QStringLiteral("0"), this);
        t->setObjectName(QStringLiteral("cmdOutBit_%1").arg(b));
        t->setCheckable(true);
        // Reached by Tab after the designed controls; a click leaves the focus where it was.
        t->setFocusPolicy(Qt::TabFocus);
        t->setAccessibleName(tr("输出位 %1").arg(b));
        t->setToolTip(tr("输出位 %1：单击翻转该位并输出").arg(b));
        // A click, Space and an accessibility tool's Toggle all come here, and
        // only those: the panel's own changes of the toggles are silent.
        connect(t, &QPushButton::toggled, this, [this, b] { emit outputBitClicked(b); });
        cmdOutBit[i] = t;

        QLabel* lamp = label(QStringLiteral("lblInBit_%1").arg(b), QStringLiteral("-"));
        lamp->setAutoFillBackground(true);
        lamp->setAccessibleName(tr("输入位 %1").arg(b));
        lamp->setToolTip(tr("输入位 %1").arg(b));
        colour(lamp, kLampUnknown, Qt::black);
        lblInBit[i] = lamp;

        QLabel* mark = label(QStringLiteral("lblBitDiff_%1").arg(b), QString());
        colour(mark, Qt::transparent, kMark);
        QFont bold = mark->font();
        bold.setBold(true);
        mark->setFont(bold);
        mark->setToolTip(tr("输入位与输出位不同"));
        lblBitDiff[i] = mark;
    }
    showWritten(toggles_);
    written_.reset(); // nothing has been written yet
}

void DigitalBitsPanel::setTwipsGeometry(int left, int top, int width, int height)
{
    // The frame's edges on whole pixels of the screen at 125 %, 150 % and
    // 175 % too (multiples of 4): at a fraction of a pixel the desktop's
    // style drops the frame's 1-pixel bottom line.
    const QRect at = twipsRect(this, left, top, width, height);
    auto four = [](int px) { return (px + 2) / 4 * 4; };
    setGeometry(QRect(QPoint(four(at.left()), four(at.top())),
                      QPoint(four(at.left() + at.width()) - 1, four(at.top() + at.height()) - 1)));
    const int rowTops[] = {kNoTop, kOutTop, kInTop, kDiffTop};
    QLabel* const captions[] = {lblBitsNo, lblBitsOut, lblBitsIn, lblBitsDiff};
    for (int r = 0; r < 4; ++r)
        captions[r]->setGeometry(twipsRect(this, kCaptionLeft, rowTops[r], kCaptionWidth,
                                           r == 1 || r == 2 ? kCellHeight : kLabelHeight));
    for (int b = 0; b < kBits; ++b) {
        const auto i = static_cast<size_t>(b);
        const int l = kColumnLeft + (kBits - 1 - b) * kColumnStep;
        lblBitNo[i]->setGeometry(twipsRect(this, l, kNoTop, kCellWidth, kLabelHeight));
        cmdOutBit[i]->setGeometry(twipsRect(this, l, kOutTop, kCellWidth, kCellHeight));
        lblInBit[i]->setGeometry(twipsRect(this, l, kInTop, kCellWidth, kCellHeight));
        lblBitDiff[i]->setGeometry(twipsRect(this, l, kDiffTop, kCellWidth, kLabelHeight));
    }
}

void DigitalBitsPanel::showWritten(uint8_t value)
{
    written_ = value;
    toggles_ = value;
    restoreToggles();
    showMarks();
}

void DigitalBitsPanel::restoreToggles()
{
    for (int b = 0; b < kBits; ++b) {
        QPushButton* t = cmdOutBit[static_cast<size_t>(b)];
        const bool on = bitOf(toggles_, b);
        const QSignalBlocker quiet(t);
        t->setChecked(on);
        t->setText(on ? QStringLiteral("1") : QStringLiteral("0"));
        QPalette pal = palette();
        if (on) pal.setColor(QPalette::Button, kToggleOn);
        t->setPalette(pal);
    }
}

void DigitalBitsPanel::showRead(uint8_t value)
{
    // Five polls a second mostly read what the last one did: only the lamps
    // of bits that changed are touched.
    const std::optional<uint8_t> before = read_;
    read_ = value;
    if (before == value) return;
    for (int b = 0; b < kBits; ++b) {
        const bool on = bitOf(value, b);
        if (before && bitOf(*before, b) == on) continue;
        QLabel* lamp = lblInBit[static_cast<size_t>(b)];
        lamp->setText(on ? QStringLiteral("1") : QStringLiteral("0"));
        colour(lamp, on ? kLampOn : kLampOff, Qt::white);
    }
    showMarks();
}

uint8_t DigitalBitsPanel::differing() const
{
    if (!written_ || !read_) return 0;
    return static_cast<uint8_t>(*written_ ^ *read_);
}

void DigitalBitsPanel::showMarks()
{
    const uint8_t diff = differing();
    for (int b = 0; b < kBits; ++b)
        lblBitDiff[static_cast<size_t>(b)]->setText(bitOf(diff, b) ? QStringLiteral("≠") : QString());
}

} // namespace kx
