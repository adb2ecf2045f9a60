#pragma once
// The shift's counters beside the steps: tested, passed, failed, the
// first-pass yield, the mean time per card, and the last ten serials with
// their verdicts, read again from the store after each run. Enter or a click
// on one of the serials asks for its run's page; what else is typed there
// (a scanner's serial) goes back to the serial field.
#include <QFrame>
#include <string>

#include "station/ShiftFigures.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace kx::station {

class StoreReader;

class ShiftPanel : public QFrame {
    Q_OBJECT
public:
    // `reader` may be null (no store); it outlives the panel.
    ShiftPanel(StoreReader* reader, std::string host, std::string backend, QWidget* parent = nullptr);

    // Asks for the day's runs again; they are shown when the store answers.
    void refresh();

signals:
    // The operator chose a run of the list: its serial and its page (empty
    // where the run's row names none).
    void reportChosen(const QString& serial, const QString& htmlFile);
    // Esc, or text typed while the list had the focus: the serial field's.
    void leftWith(const QString& typed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(const QListWidgetItem* item);
    void showFigures(const std::optional<ShiftFigures>& figures, const std::string& error);

    StoreReader* reader_;
    std::string host_;
    std::string backend_;
    QLabel* lblCounts = nullptr;
    QListWidget* lstLastTen = nullptr;
};

} // namespace kx::station
