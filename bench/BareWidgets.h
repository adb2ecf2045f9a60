#pragma once
// The yardsticks of the acquisition window's repaints: plain widgets that
// show what the window's plots and controls show, with nothing of their own
// beyond Qt's widgets and QPainter.
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

#include "acquisition/MeanHistory.h"
#include "acquisition/PlotFrame.h"

class QLabel;

namespace kx::bench {

// A channel's run of points as the history draws it: the pale band of the
// columns' lowest and highest means where the points are denser than the
// pixels, and its line.
struct Stroke {
    int channel = 0;
    QPolygonF band, line;
};

// A plain widget that draws, on every paint, what the history plot shows for
// `span`: white, the legend, the volt grid and labels, the axes' titles, the
// time grid and its labels, and the strokes, all worked out once beforehand.
// With `linesOnly` it draws the white and the strokes alone, a floor that no
// plot with axes reaches.
class BareHistory final : public QWidget {
public:
    BareHistory(const MeanHistory& h, double span, bool linesOnly, const QRect& geometry, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool linesOnly_;
    std::vector<Stroke> strokes_;
    std::vector<plotframe::TimeTick> ticks_;
    QRect area_, clip_;
};

// A plain widget that draws, on every paint, the waveform's frame, its time
// grid of one block of `spanMs` and four lines given in pixels (with
// `linesOnly`, white and the lines alone).
class BareWave final : public QWidget {
public:
    BareWave(double spanMs, bool linesOnly, const QRect& geometry, QWidget* parent);
    // The plotting area, where the lines are to be given.
    QRect area() const { return area_; }
    void setLines(const std::vector<QPolygonF>* lines) { lines_ = lines; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool linesOnly_;
    std::vector<plotframe::TimeTick> ticks_;
    QRect area_;
    const std::vector<QPolygonF>* lines_ = nullptr;
};

// A plain window of the acquisition window's size and font with a copy of
// each of its controls (labels with their texts, alignments and colours,
// buttons, frames, the span selector) and the two bare plots in the plots'
// places. Each tick sets the texts the real window showed at a tick of its
// own, recorded beforehand, and gives the waveform that tick's lines.
class BareWindow final : public QWidget {
public:
    // What the real window showed at one tick.
    struct Shown {
        std::vector<QString> texts;     // of each label, in findChildren order
        std::vector<QPolygonF> wave;     // the waveform's lines, in its pixels
    };

    // Copies `real`'s controls; `history` and `span` give the history plot's
    // strokes, and `linesOnly` the plots' kind (see BareHistory).
    BareWindow(const QWidget& real, const MeanHistory& history, double span, bool linesOnly);

    // The real window's labels as they are now and its waveform's traces.
    static Shown record(const QWidget& real);

    // Sets the texts and the lines, and schedules the repaint of the plots.
    void showTick(const Shown& shown);

private:
    void copyChildren(const QWidget& from, QWidget* to, const MeanHistory& history, double span);

    bool linesOnly_;

    std::vector<QLabel*> labels_;
    std::vector<bool> autoSized_;
    BareWave* wave_ = nullptr;
    BareHistory* history_ = nullptr;
};

} // namespace kx::bench
