#pragma once
// The banner over the upper third of the station's window: the verdict in
// letters readable from across the room (at least 72 px high), its colour,
// and beneath it the failed steps' sentences or the reason. Its accessible
// name carries the verdict's words, for a screen reader.
#include <QFrame>

#include "station/Verdict.h"

class QLabel;

namespace kx::station {

class VerdictBanner : public QFrame {
    Q_OBJECT
public:
    explicit VerdictBanner(QWidget* parent = nullptr);

    void showPrompt();  // no run yet: scan a serial
    void showRunning(const QString& serial);
    void showVerdict(const BannerVerdict& verdict);

    // The verdict's letters' pixel size, for the window's height.
    int verdictPixelSize() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void paint(const QString& word, const QString& detail, const QString& background, const QString& foreground);

    QLabel* lblVerdict = nullptr;
    QLabel* lblDetail = nullptr;
};

} // namespace kx::station
