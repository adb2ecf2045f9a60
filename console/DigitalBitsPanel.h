#pragma once
// The digital port bit by bit, beside the "开关量" group: a toggle for each of
// output bits 7..0, a lamp for each of input bits 7..0 as the 200 ms poll read
// them, and a mark under every bit where the input differs from what was
// written, so that a stuck or crossed line of a loopback plug shows at a
// glance. The panel only shows; the main window decides what a toggle does.
#include <QGroupBox>
#include <array>
#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

namespace kx {

class DigitalBitsPanel : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int kBits = 8;

    explicit DigitalBitsPanel(QWidget* parent);

    // Its place in the parent and the places of its own controls, in twips.
    void setTwipsGeometry(int left, int top, int width, int height);

    // The byte just written to the output: the toggles show it, and the marks
    // compare the input with it from now on.
    void showWritten(uint8_t value);
    // A toggle that was refused: every toggle back to what was last shown.
    void restoreToggles();
    // The byte the poll just read from the input.
    void showRead(uint8_t value);

    uint8_t toggles() const { return toggles_; }
    QPushButton* toggle(int bit) const { return cmdOutBit[static_cast<size_t>(bit)]; }
    std::optional<uint8_t> written() const { return written_; }
    std::optional<uint8_t> read() const { return read_; }
    // Bits where the input read differs from the output written; none until both are known.
    uint8_t differing() const;

signals:
    // Output bit 0..7 flipped by the user (a click, Space, or an
    // accessibility tool's Toggle); its toggle has not changed its text yet.
    void outputBitClicked(int bit);

private:
    void showMarks();

    uint8_t toggles_ = 0; // the design text of the output box is 00
    std::optional<uint8_t> written_;
    std::optional<uint8_t> read_;

    // Indexed by bit: [0] is bit 0, shown rightmost.
    std::array<QLabel*, kBits> lblBitNo{};
    std::array<QPushButton*, kBits> cmdOutBit{};
    std::array<QLabel*, kBits> lblInBit{};
    std::array<QLabel*, kBits> lblBitDiff{};
    QLabel* lblBitsNo = nullptr;
    QLabel* lblBitsOut = nullptr;
    QLabel* lblBitsIn = nullptr;
    QLabel* lblBitsDiff = nullptr;
};

} // namespace kx
