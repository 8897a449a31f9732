// The report model as a component stream: round trips of reports and data
// dictionaries, and damaged or newer streams refused without touching what
// is loaded.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/classes/StreamBinary.h"
#include "platform/classes/StreamText.h"
#include "platform/report/prepared/Prepared.h"
#include "tests/support/ReportFixture.h"

namespace {

// A report with one of every kind of part.
void fill(TfrReport& r) {
    r.Title = QStringLiteral("Журнал событий");
    r.PrintIfEmpty = false;
    r.Dictionary()->Variables.Add(QStringLiteral("Заголовок='Сводка'"));
    r.Dictionary()->DisabledDataSets.Add(QStringLiteral("DM.Query"));
    TfrPage* p = rpt::page(r);
    p->Orientation = poLandscape;
    p->Columns = 2;
    TfrBand* title = rpt::band(p, QStringLiteral("ReportTitle1"), btReportTitle, 0, 40);
    TfrMemoView* m = rpt::memo(title, QStringLiteral("Memo1"), QStringLiteral("[Заголовок]\nстрока 2"));
    m->Font.SetStyle(1u << fsBold);
    m->Alignment = haCenter;
    m->Frame = frAllSides;
    m->DisplayFormat = QStringLiteral("#,##0.00");
    TfrBand* data = rpt::band(p, QStringLiteral("MasterData1"), btMasterData, 60, 20, QStringLiteral("DM.GRQuery"));
    data->Stretched = true;
    auto* pic = new TfrPictureView(&r);
    pic->SetName(QStringLiteral("Picture1"));
    pic->Picture = QByteArray("\x89PNG fake", 9);
    pic->SetParent(data);
    auto* line = new TfrLineView(&r);
    line->SetName(QStringLiteral("Line1"));
    line->SetParent(data);
    auto* shape = new TfrShapeView(&r);
    shape->SetName(QStringLiteral("Shape1"));
    shape->Shape = skEllipse;
    shape->SetParent(data);
    auto* chart = new TfrChartView(&r);
    chart->SetName(QStringLiteral("Chart1"));
    chart->ChartType = ckPie;
    chart->ValueExpression = QStringLiteral("\"NUM\"");
    chart->SetParent(title);
    TfrBand* group = rpt::band(p, QStringLiteral("GroupHeader1"), btGroupHeader, 50, 20);
    group->Condition = QStringLiteral("[DM.GRQuery.\"STATE\"]");
    auto* dlg = new TfrDialogPage(&r);
    dlg->SetName(QStringLiteral("Dialog1"));
    dlg->Caption = QStringLiteral("Параметры");
    auto* edit = new TfrEditControl(&r);
    edit->SetName(QStringLiteral("Edit1"));
    edit->Text = QStringLiteral("abc");
    edit->SetParent(dlg);
    auto* combo = new TfrComboBoxControl(&r);
    combo->SetName(QStringLiteral("Combo1"));
    combo->Items.Add(QStringLiteral("один"));
    combo->SetParent(dlg);
}

TEST(ReportModel, StreamRoundTripKeepsEveryPart) {
    TfrReport a;
    fill(a);
    const QByteArray bytes = a.SaveToStream();
    ASSERT_TRUE(bytes.startsWith("TPF0"));
    TfrReport b;
    b.LoadFromStream(bytes);
    EXPECT_EQ(b.SaveToStream(), bytes);
    EXPECT_EQ(b.Title, QStringLiteral("Журнал событий"));
    EXPECT_FALSE(b.PrintIfEmpty);
    EXPECT_EQ(b.Dictionary()->Variables.Text(), a.Dictionary()->Variables.Text());
    ASSERT_EQ(b.Pages().size(), 1);
    TfrPage* p = b.Pages().front();
    EXPECT_EQ(p->Orientation, poLandscape);
    EXPECT_EQ(p->Columns, 2);
    ASSERT_EQ(p->Bands().size(), 3);
    auto* memo = dynamic_cast<TfrMemoView*>(b.FindObject(QStringLiteral("Memo1")));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Parent(), b.FindObject(QStringLiteral("ReportTitle1")));
    EXPECT_EQ(memo->Memo.Count(), 2);
    EXPECT_EQ(memo->Alignment, haCenter);
    EXPECT_EQ(memo->Font.Style(), 1u << fsBold);
    auto* pic = dynamic_cast<TfrPictureView*>(b.FindObject(QStringLiteral("Picture1")));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Picture, QByteArray("\x89PNG fake", 9));
    ASSERT_EQ(b.DialogPages().size(), 1);
    EXPECT_EQ(b.DialogPages().front()->Children().size(), 2);
    // Pages read back stand as pages made in memory do: the report owns
    // them but is no part's parent.
    EXPECT_EQ(p->Parent(), nullptr);
    EXPECT_EQ(b.DialogPages().front()->Parent(), nullptr);
    EXPECT_TRUE(b.Children().isEmpty());
    // The text form names the version first and the parts by class.
    const QString text = QString::fromLatin1(ObjectBinaryToText(bytes));
    EXPECT_TRUE(text.startsWith(QStringLiteral("object TfrReport\n  Version = 1\n"))) << qPrintable(text.left(80));
    EXPECT_TRUE(text.contains(QStringLiteral("object Memo1: TfrMemoView")));
}

TEST(ReportModel, DamagedOrNewerStreamsAreRefusedAndNothingChanges) {
    TfrReport good;
    fill(good);
    const QByteArray bytes = good.SaveToStream();
    QByteArray newer = bytes;
    const qsizetype at = newer.indexOf(QByteArray("\x07Version\x02\x01", 10));
    ASSERT_GT(at, 0);
    newer[at + 9] = 2;
    QByteArray otherRoot = ObjectTextToBinary("object X: TfrPage\nend\n");
    QByteArray unknownClass = ObjectTextToBinary("object TfrReport\n  Version = 1\n  object A: TNoSuchView\n  end\nend\n");
    // A damaged stream keeps the reader's own words apart for the windows; a
    // newer one is not damaged.
    const struct { const char* what; QByteArray data; const char* message; const char* detail; } cases[] = {
        {"empty", QByteArray(), "Отчет не читается", "Invalid stream format"},
        {"garbage", QByteArray("not a stream at all"), "Отчет не читается", "Invalid stream format"},
        {"truncated", bytes.left(bytes.size() / 2), "Отчет не читается", "Stream read error"},
        {"newer", newer, "Отчет записан более новой версией программы (версия формата 2", nullptr},
        {"other root", otherRoot, "Отчет: поток не является TfrReport", "поток не является TfrReport (класс TfrPage)"},
        {"unknown class", unknownClass, "Отчет не читается: Class TNoSuchView not found", "Class TNoSuchView not found"},
    };
    for (const auto& c : cases) {
        TfrReport r;
        fill(r);
        try {
            r.LoadFromStream(c.data);
            ADD_FAILURE() << c.what;
        } catch (const EReportError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << c.what << ": " << qPrintable(e.message());
            auto* damaged = dynamic_cast<const EReportDamaged*>(&e);
            EXPECT_EQ(damaged != nullptr, c.detail != nullptr) << c.what;
            if (damaged) {
                EXPECT_TRUE(damaged->Detail().startsWith(QString::fromUtf8(c.detail)))
                    << c.what << ": " << qPrintable(damaged->Detail());
            }
        }
        EXPECT_EQ(r.SaveToStream(), bytes) << c.what;
    }
}

TEST(ReportModel, FilesAndDictionaries) {
    QTemporaryDir dir;
    TfrReport a;
    fill(a);
    const QString frf = dir.filePath(QStringLiteral("r.frf")), frd = dir.filePath(QStringLiteral("r.frd"));
    a.SaveToFile(frf);
    a.Dictionary()->SaveToFile(frd);
    TfrReport b;
    b.LoadFromFile(frf);
    EXPECT_EQ(b.FileName, frf);
    EXPECT_EQ(b.SaveToStream(), a.SaveToStream());
    TfrDataDictionary d;
    d.LoadFromFile(frd);
    EXPECT_EQ(d.DisabledDataSets.Text(), QStringLiteral("DM.Query\r\n"));
    QString expr;
    ASSERT_TRUE(d.FindVariable(QStringLiteral("заголовок"), expr));
    EXPECT_EQ(expr, QStringLiteral("'Сводка'"));
    // A report file is not a dictionary: refused, the dictionary kept.
    EXPECT_THROW(d.LoadFromFile(frf), EReportError);
    EXPECT_EQ(d.Variables.Count(), 1);
    EXPECT_THROW(d.LoadFromFile(dir.filePath(QStringLiteral("missing.frd"))), EReportError);
}

// Texts whose default is not empty come back empty when saved empty, and a
// second save writes the same bytes; the other texts keep their values.
TEST(ReportModel, EmptyTextsWithNonEmptyDefaultsRoundTrip) {
    struct Case {
        const char* what;
        QString title, fontName;
    };
    const Case cases[] = {
        {"empty title", QString(), QStringLiteral("Arial")},
        {"empty font name", QStringLiteral("Отчет"), QString()},
        {"both empty", QString(), QString()},
        {"both set", QStringLiteral("Сводка"), QStringLiteral("Times New Roman")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrReport a;
        fill(a);
        a.Title = c.title;
        auto* memo = dynamic_cast<TfrMemoView*>(a.FindObject(QStringLiteral("Memo1")));
        ASSERT_TRUE(memo);
        memo->Font.SetName(c.fontName);
        const QByteArray bytes = a.SaveToStream();
        TfrReport b;
        b.LoadFromStream(bytes);
        EXPECT_EQ(b.Title, c.title);
        auto* read = dynamic_cast<TfrMemoView*>(b.FindObject(QStringLiteral("Memo1")));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Font.Name(), c.fontName);
        EXPECT_EQ(b.SaveToStream(), bytes);
    }
    // A stream from before: no title written at all still reads as the default.
    TfrReport plain;
    plain.Title.clear();
    QByteArray bytes = plain.SaveToStream();
    const QString text = QString::fromLatin1(ObjectBinaryToText(bytes));
    EXPECT_TRUE(text.contains(QStringLiteral("Title = ''"))) << qPrintable(text);
    TfrReport old;
    old.LoadFromStream(ObjectTextToBinary(QByteArray("object TfrReport\n  Version = 1\nend\n")));
    EXPECT_EQ(old.Title, QStringLiteral("Отчет"));
}

// A dictionary file reads back equal to what was saved; a damaged one is
// refused and the dictionary keeps what it had.
TEST(ReportModel, DictionaryFilesRoundTripAndDamagedOnesChangeNothing) {
    QTemporaryDir dir;
    TfrDataDictionary x;
    x.Variables.Add(QStringLiteral("Итого=SUM([DM.GRQuery.\"NUM\"])"));
    x.Variables.Add(QStringLiteral("Пусто="));
    x.DisabledDataSets.Add(QStringLiteral("DM.Refs"));
    const QString frd = dir.filePath(QStringLiteral("x.frd"));
    x.SaveToFile(frd);
    TfrDataDictionary y;
    y.LoadFromFile(frd);
    EXPECT_EQ(y.Variables.ToStringList(), x.Variables.ToStringList());
    EXPECT_EQ(y.DisabledDataSets.ToStringList(), x.DisabledDataSets.ToStringList());
    EXPECT_EQ(y.SaveToStream(), x.SaveToStream());
    const QByteArray bytes = x.SaveToStream();
    for (const QByteArray& bad : {bytes.left(bytes.size() / 2), bytes.left(4), QByteArray("TPF0\xff\xff", 6),
                                  QByteArray()}) {
        EXPECT_THROW(y.LoadFromStream(bad), EReportError);
        EXPECT_EQ(y.SaveToStream(), bytes);
    }
}

// A report the tool saves, it opens again: one of 10000 objects (the
// report, its page, its band and the memos) saves and reads back the same;
// one more is refused on saving, in Russian, before anything is written,
// so the file saved before stays as it was.
TEST(ReportModel, WhatIsSavedReadsBackAndWhatWouldNotIsNotWritten) {
    QTemporaryDir dir;
    const QString frf = dir.filePath(QStringLiteral("r.frf"));
    TfrReport small;
    fill(small);
    small.SaveToFile(frf);
    auto fileBytes = [&] {
        QFile f(frf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const int objects : {kMaxStreamObjects + 1, kMaxStreamObjects}) {
        SCOPED_TRACE(objects);
        TfrReport r;
        TfrBand* band = rpt::band(rpt::page(r), QStringLiteral("MasterData1"), btMasterData, 0, 20);
        for (int i = 3; i < objects; ++i) rpt::memo(band, QStringLiteral("Memo%1").arg(i), QString());
        if (objects > kMaxStreamObjects) {
            const QByteArray before = fileBytes();
            try {
                r.SaveToFile(frf);
                ADD_FAILURE() << "saved";
            } catch (const EWriteError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Сохранение невозможно: объектов больше 10000. "
                                                      "Сохранённое не удалось бы прочитать."));
            }
            EXPECT_EQ(fileBytes(), before);
            EXPECT_THROW(r.SaveToStream(), EWriteError);   // nor is it stored in the database
            continue;
        }
        r.SaveToFile(frf);
        TfrReport back;
        back.LoadFromFile(frf);
        EXPECT_EQ(back.ComponentCount(), objects - 1);
        EXPECT_EQ(back.SaveToStream(), fileBytes());
    }
}

}  // namespace
