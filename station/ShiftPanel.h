#pragma once
// The shift's counters beside the steps: tested, passed, failed, the
// first-pass yield, the mean time per card, and the last ten serials with
// their verdicts, read again from the store after each run.
#include <QFrame>

#include "store/Store.h"

class QLabel;
class QListWidget;

namespace kx::station {

class ShiftPanel : public QFrame {
    Q_OBJECT
public:
    ShiftPanel(store::Store* store, std::string host, std::string backend, QWidget* parent = nullptr);

    // Reads the day's runs again.
    void refresh();

private:
    store::Store* store_;
    std::string host_;
    std::string backend_;
    QLabel* lblCounts = nullptr;
    QListWidget* lstLastTen = nullptr;
};

} // namespace kx::station
