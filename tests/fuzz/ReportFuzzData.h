#pragma once
// What the report fuzz targets and their seed writer share: Qt's offscreen
// platform (text measuring and painting need a GUI application, charts a
// widget one) and a few records under the names the program registers, so
// that reports read from the corpus build against real data sets. The
// record counts stay small: a build walks them once per master record.
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "platform/report/base/ReportFiles.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/prepared/PreparedStyle.h"
#include "platform/report/render/PagePainter.h"
#include "tests/support/MemoryTestDataSet.h"

// Leak checking: fontconfig calls none of our code, so memory it allocates
// is its own or that of Qt's font engines (their fallback patterns outlive
// the engines Qt drops from its cache, found after a few thousand fonts);
// a leak of ours has an allocation of its own, which this does not match.
// Without frame pointers in fontconfig its functions cannot be named here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace reportfuzz {

// Reads the bytes into first; what the reader accepts must save, read back
// and save again to the same bytes (anything else is a finding). False when
// the reader refuses the bytes with its error.
template <class T, class Load, class Save>
bool ReadsAndRoundTrips(T& first, const QByteArray& in, Load load, Save save) {
    try {
        load(first, in);
    } catch (const EReportError&) {
        return false;
    }
    const QByteArray once = save(first);
    T again;
    try {
        load(again, once);
    } catch (const EReportError&) {
        std::abort();
    }
    if (save(again) != once) std::abort();
    return true;
}

inline const QString kRecords = QStringLiteral("DM.GRQuery");
inline const QString kHistory = QStringLiteral("DM.HistoryQ");

// The bytes of a small PNG picture.
inline QByteArray SmallPicture() {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(1, 1, 3, 2, Qt::red);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct DataSets {
    MemoryTestDataSet records{{{"OBJECT", ftString, 20},
                               {"NUM", ftInteger, 0},
                               {"SUMMA", ftFloat, 0},
                               {"DATECREATE", ftDateTime, 0},
                               {"PIC", ftBlob, 0}}};
    MemoryTestDataSet history{{{"DATEEDIT", ftDateTime, 0}, {"USERNAME", ftString, 20}}};

    DataSets() {
        const QByteArray pic = SmallPicture();
        records.AddRow({QStringLiteral("Насос 1"), 1, 12.5, QDateTime(QDate(2024, 1, 9), QTime(8, 30)), pic});
        records.AddRow({QStringLiteral("Насос 1"), 2, -3.25, QDateTime(QDate(2024, 2, 29), QTime(23, 59)),
                        QVariant()});
        records.AddRow({QStringLiteral("Задвижка"), 3, 1e6, QVariant(), pic});
        records.AddRow({QString(), QVariant(), QVariant(), QDateTime(QDate(1999, 12, 31), QTime(0, 0)), QVariant()});
        history.AddRow({QDateTime(QDate(2024, 3, 1), QTime(9, 0)), QStringLiteral("admin")});
        history.AddRow({QDateTime(QDate(2024, 3, 2), QTime(10, 15)), QStringLiteral("оператор")});
        frDataSets().Add(kRecords, &records);
        frDataSets().Add(kHistory, &history);
    }
    ~DataSets() {
        frDataSets().Remove(kRecords);
        frDataSets().Remove(kHistory);
    }
};

// The application, made once, on Qt's offscreen platform. Qt loads the
// system's font configuration and the chart module's globals on first use
// and keeps them; that happens here, so that the fuzzer's leak check of
// each input sees only what the input itself keeps.
inline void StartOffscreenApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    TfrPreparedStyle style;
    QImage image(200, 150, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setFont(PreparedFont(style));
    (void)TextHeight(PreparedFont(style), 50, QStringLiteral("Текст text"), true);
    p.drawText(QRectF(0, 0, 100, 20), QStringLiteral("Текст text"));
    for (int kind = 0; kind < 3; ++kind) {
        TfrChartData chart;
        chart.Kind = kind;
        chart.Title = QStringLiteral("График");
        chart.Labels = {QStringLiteral("а"), QStringLiteral("б")};
        chart.Values = {1, 2};
        PaintChart(p, QRectF(0, 0, 200, 150), chart);
    }
}

}  // namespace reportfuzz
