/*
 * Draws a prepared chart by building a throwaway Qt Charts scene and rendering it into the target
 * rectangle. Kind 2 becomes a pie, kind 1 a line over the category axis, and any other kind a bar
 * series. The scene lives only for the call and takes the chart, its series and its axes with it
 * when it goes.
 */
#include <QGraphicsScene>
#include <QPainter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "platform/report/render/PagePainter.h"

void PaintChart(QPainter& painter, const QRectF& rect, const TfrChartData& c) {
    // A rectangle under two pixels either way draws nothing.
    if (rect.width() < 2 || rect.height() < 2) return;
    QGraphicsScene scene;
    auto* chart = new QChart;   // owned by the scene
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(c.Title);
    chart->legend()->setVisible(c.ShowLegend);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    if (c.Kind == 2) {
        auto* series = new QPieSeries;
        // Labels drive the count here; a missing value counts as 0, and negative slices are drawn
        // as 0.
        for (int i = 0; i < c.Labels.size(); ++i) series->append(c.Labels[i], std::max(0.0, c.Values.value(i)));
        chart->addSeries(series);
    } else {
        double lo = 0, hi = 0;
        // lo and hi start at 0, so the range always holds zero: {3, 7} gives 0..7, {-2, 5} gives
        // -2..5.
        for (double v : c.Values) lo = std::min(lo, v), hi = std::max(hi, v);
        // All values equal, or none at all, would make an empty range; 0..0 becomes 0..1.
        if (hi == lo) hi = lo + 1;
        auto* categories = new QBarCategoryAxis;
        categories->append(c.Labels);
        auto* values = new QValueAxis;
        values->setRange(lo, hi);
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        if (c.Kind == 1) {
            auto* series = new QLineSeries;
            for (int i = 0; i < c.Values.size(); ++i) series->append(i, c.Values[i]);
            chart->addSeries(series);
            // Points at the categories' centres.
            auto* x = new QValueAxis;
            // Four values give -0.5..3.5, so point i sits over category i. With no values the
            // range is -0.5..0.5.
            x->setRange(-0.5, std::max<qsizetype>(1, c.Values.size()) - 0.5);
            x->setVisible(false);
            chart->addAxis(x, Qt::AlignBottom);
            series->attachAxis(x);
            series->attachAxis(values);
        } else {
            // The bar set needs a name for its legend entry; an untitled chart gets "Значения".
            auto* set = new QBarSet(c.Title.isEmpty() ? QStringLiteral("Значения") : c.Title);
            for (double v : c.Values) set->append(v);
            auto* series = new QBarSeries;
            series->append(set);
            chart->addSeries(series);
            series->attachAxis(categories);
            series->attachAxis(values);
        }
    }
    chart->setGeometry(QRectF(QPointF(), rect.size()));
    scene.addItem(chart);
    scene.setSceneRect(QRectF(QPointF(), rect.size()));
    // The scene rectangle starts at the origin and is mapped onto rect, so the chart fills the
    // object's area at the painter's scale.
    scene.render(&painter, rect, QRectF(QPointF(), rect.size()));
}
