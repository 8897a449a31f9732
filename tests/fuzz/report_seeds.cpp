// Writes the seed corpora of the report fuzz targets with the engine's own
// writers: report streams (fuzz_report_stream) and the prepared reports
// their builds make (fuzz_prepared_report), plus one prepared report with
// every object kind and value type. Run it with the corpus folder:
//   build/tests/fuzz/report_seeds tests/fuzz/corpus
#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>

#include "platform/report/prepared/Prepared.h"
#include "tests/fuzz/ReportFuzzData.h"
#include "tests/support/ReportFixture.h"

namespace {

// Writes the whole byte array to the path; a file that cannot be opened or a short write prints
// the path and ends the whole run with status 1, so the caller never has to check a result.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "report_seeds: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Forwards to rpt::band, with an empty data set as default so headers, footers and titles need not
// name one; only data bands pass reportfuzz::kRecords or reportfuzz::kHistory.
TfrBand* band(TfrPage* p, const QString& name, TfrBandType type, int top, int height,
              const QString& dataSet = QString()) {
    return rpt::band(p, name, type, top, height, dataSet);
}

// Title, page header and footer with page N of M, a group with its totals,
// dictionary variables, display formats and a styled memo.
void groupedReport(TfrReport& r) {
    // Dictionary variables are added as "name=expression" texts; the memos below refer to them by
    // name in brackets, so a renamed variable must be renamed in those texts too.
    r.Title = QStringLiteral("Записи по объектам");
    r.Dictionary()->Variables.Add(QStringLiteral("Налог=[SUMMA] * 0.2"));
    r.Dictionary()->Variables.Add(QStringLiteral("Метка='№' + [NUM]"));
    TfrPage* p = rpt::page(r);
    rpt::memo(band(p, QStringLiteral("Title"), btReportTitle, 0, 30), QStringLiteral("TitleMemo"),
              QStringLiteral("Отчет на [DATECREATE]"));
    rpt::memo(band(p, QStringLiteral("PageHeader"), btPageHeader, 40, 20), QStringLiteral("HeaderMemo"),
              QStringLiteral("Объект | Сумма"));
    // The group header's Condition is the expression the group is keyed on; its footer
    // (GroupTotal) carries the per-group SUM and COUNT.
    TfrBand* gh = band(p, QStringLiteral("GroupHeader"), btGroupHeader, 70, 20);
    gh->Condition = QStringLiteral("[DM.GRQuery.\"OBJECT\"]");
    rpt::memo(gh, QStringLiteral("GroupMemo"), QStringLiteral("Объект [OBJECT]"));
    // The memos of this band sit side by side without overlap: left and width 0+80, 100+120,
    // 230+120 and 360+80 end at 80, 220, 350 and 440.
    TfrBand* md = band(p, QStringLiteral("MasterData"), btMasterData, 100, 20, reportfuzz::kRecords);
    rpt::memo(md, QStringLiteral("LineMemo"), QStringLiteral("[LINE#]. [Метка]"), 0, 80);
    TfrMemoView* sum = rpt::memo(md, QStringLiteral("SumMemo"), QStringLiteral("[SUMMA]"), 100, 120);
    sum->DisplayFormat = QStringLiteral("#,##0.00");
    sum->Alignment = haRight;
    sum->VAlignment = vaCenter;
    sum->Frame = frAllSides;
    sum->FrameWidth = 2;
    sum->FrameColor = clNavy;
    sum->FillColor = clSilver;
    sum->Font.SetName(QStringLiteral("Courier New"));
    sum->Font.SetHeight(-16);
    // The font style is a bit set with one bit per style value, so bold and italic are two shifted
    // bits joined by OR.
    sum->Font.SetStyle(1u << fsBold | 1u << fsItalic);
    sum->Font.SetColor(clRed);
    TfrMemoView* when = rpt::memo(md, QStringLiteral("WhenMemo"), QStringLiteral("[DATECREATE]"), 230, 120);
    when->DisplayFormat = QStringLiteral("dd.mm.yyyy hh:nn");
    rpt::memo(md, QStringLiteral("TaxMemo"), QStringLiteral("[Налог]"), 360, 80);
    rpt::memo(band(p, QStringLiteral("GroupFooter"), btGroupFooter, 130, 20), QStringLiteral("GroupTotal"),
              QStringLiteral("Итого [SUM([SUMMA])], записей [COUNT()]"));
    rpt::memo(band(p, QStringLiteral("Summary"), btReportSummary, 160, 20), QStringLiteral("SummaryMemo"),
              QStringLiteral("Всего [SUM(SUMMA)], среднее [AVG(SUMMA)], [MIN(NUM)]..[MAX(NUM)]"));
    rpt::memo(band(p, QStringLiteral("PageFooter"), btPageFooter, 190, 20), QStringLiteral("FooterMemo"),
              QStringLiteral("Страница [PAGE#] из [TOTALPAGES]"));
}

// Two columns with column header and footer, pictures (fixed and from a
// field), lines, shapes, the three chart kinds, a stretching memo, a child
// band and a band that starts a new page; landscape paper.
void objectsReport(TfrReport& r) {
    // With PrintIfEmpty off, a build over no records has nothing to print.
    r.PrintIfEmpty = false;
    TfrPage* p = rpt::page(r);
    p->Orientation = poLandscape;
    p->Columns = 2;
    p->ColumnGap = 5;
    p->LeftMargin = 15;
    rpt::memo(band(p, QStringLiteral("ColumnHeader"), btColumnHeader, 0, 20), QStringLiteral("ColumnMemo"),
              QStringLiteral("Колонка"));
    // The master header is 210 high so that the charts, each 200 high, fit inside it; the master
    // data band starts at 250, below its end at 240.
    TfrBand* mh = band(p, QStringLiteral("MasterHeader"), btMasterHeader, 30, 210);
    // One chart per kind, named Chart1.. from int(kind) + 1; lefts of int(kind) * 110 with width
    // 100 leave a 10-unit gap between consecutive kind values. Only the bar chart has no legend.
    for (TfrChartKind kind : {ckBar, ckLine, ckPie}) {
        auto* chart = new TfrChartView(&r);
        chart->SetName(QStringLiteral("Chart%1").arg(int(kind) + 1));
        chart->ChartType = kind;
        chart->DataSet = reportfuzz::kRecords;
        chart->LabelExpression = QStringLiteral("[OBJECT]");
        chart->ValueExpression = QStringLiteral("[SUMMA]");
        chart->ChartTitle = QStringLiteral("Суммы");
        chart->ShowLegend = kind != ckBar;
        chart->Left = int(kind) * 110;
        chart->Width = 100;
        chart->Height = 200;
        chart->SetParent(mh);
    }
    TfrBand* md = band(p, QStringLiteral("MasterData"), btMasterData, 250, 40, reportfuzz::kRecords);
    md->Stretched = true;
    // The child band is named here before it exists; it must match the name given to the band made
    // further down, which the engine resolves by name.
    md->ChildBand = QStringLiteral("ChildBand");
    TfrMemoView* note = rpt::memo(md, QStringLiteral("NoteMemo"),
                                  QStringLiteral("[OBJECT] — длинный текст, который переносится по словам"), 0, 60);
    note->Stretched = true;
    auto* fixed = new TfrPictureView(&r);
    fixed->SetName(QStringLiteral("Logo"));
    fixed->Picture = reportfuzz::SmallPicture();
    // The comma operator sets three fields in one statement; Frame is a bit set of sides, here
    // left and bottom only.
    fixed->Left = 70, fixed->Width = 30, fixed->Height = 20;
    fixed->Frame = 1u << fsLeft | 1u << fsBottom;
    fixed->SetParent(md);
    auto* fromField = new TfrPictureView(&r);
    fromField->SetName(QStringLiteral("Photo"));
    // This picture takes its image from the record's field rather than from fixed bytes.
    fromField->DataField = QStringLiteral("[PIC]");
    fromField->KeepAspect = false;
    fromField->Left = 110, fromField->Width = 30, fromField->Height = 30;
    fromField->SetParent(md);
    auto* line = new TfrLineView(&r);
    line->SetName(QStringLiteral("Line1"));
    line->Left = 0, line->Top = 38, line->Width = 150, line->Height = 0;
    line->LineWidth = 2;
    line->LineColor = clGreen;
    line->SetParent(md);
    // Shapes are laid out from left 150 in steps of 25 with width 20: 150, 175 and 200, each 5
    // apart; only the ellipse is filled.
    int left = 150;
    for (TfrShapeKind kind : {skRectangle, skRoundRectangle, skEllipse}) {
        auto* shape = new TfrShapeView(&r);
        shape->SetName(QStringLiteral("Shape%1").arg(int(kind) + 1));
        shape->Shape = kind;
        shape->Left = left, shape->Width = 20, shape->Height = 15;
        shape->FillColor = kind == skEllipse ? clYellow : clNone;
        shape->LineColor = clMaroon;
        shape->SetParent(md);
        left += 25;
    }
    rpt::memo(band(p, QStringLiteral("ChildBand"), btChild, 300, 15), QStringLiteral("ChildMemo"),
              QStringLiteral("№ [NUM]"));
    TfrBand* mf = band(p, QStringLiteral("MasterFooter"), btMasterFooter, 320, 20);
    // The master footer asks for a new page, so the seed covers a page break in the middle of a
    // build.
    mf->StartNewPage = true;
    rpt::memo(mf, QStringLiteral("CountMemo"), QStringLiteral("Записей: [COUNT()]"));
    rpt::memo(band(p, QStringLiteral("ColumnFooter"), btColumnFooter, 350, 20), QStringLiteral("ColumnTotal"),
              QStringLiteral("В колонке [SUM(NUM)]"));
}

// Master and detail (the record history), a dialog page whose controls
// the memos read, and a second report page.
void masterDetailReport(TfrReport& r) {
    // A dialog page comes first; the lambda names each control, sets its top and parents it to the
    // dialog, giving tops 8, 32, ... 152 in steps of 24.
    auto* dialog = new TfrDialogPage(&r);
    dialog->SetName(QStringLiteral("Dialog1"));
    dialog->Caption = QStringLiteral("Параметры");
    auto control = [&](TfrControl* c, const QString& name, int top) {
        c->SetName(name);
        c->Top = top;
        c->SetParent(dialog);
    };
    auto* label = new TfrLabelControl(&r);
    label->Caption = QStringLiteral("Период");
    control(label, QStringLiteral("Label1"), 8);
    auto* edit = new TfrEditControl(&r);
    edit->Text = QStringLiteral("январь");
    control(edit, QStringLiteral("Edit1"), 32);
    auto* combo = new TfrComboBoxControl(&r);
    combo->Items.Add(QStringLiteral("все"));
    combo->Items.Add(QStringLiteral("открытые"));
    combo->Text = QStringLiteral("все");
    control(combo, QStringLiteral("ComboBox1"), 56);
    auto* date = new TfrDateEditControl(&r);
    date->Date = QStringLiteral("01.03.2024");
    control(date, QStringLiteral("DateEdit1"), 80);
    auto* check = new TfrCheckBoxControl(&r);
    check->Caption = QStringLiteral("С историей");
    check->Checked = true;
    control(check, QStringLiteral("CheckBox1"), 104);
    auto* ok = new TfrButtonControl(&r);
    ok->Caption = QStringLiteral("OK");
    control(ok, QStringLiteral("Button1"), 128);
    auto* cancel = new TfrButtonControl(&r);
    cancel->Caption = QStringLiteral("Отмена");
    cancel->Kind = bkCancel;
    control(cancel, QStringLiteral("Button2"), 152);

    // A small paper (148 by 105) makes page breaks come sooner with the few records.
    TfrPage* p = rpt::page(r);
    p->PaperWidth = 148;
    p->PaperHeight = 105;
    // The title's expression names the controls Edit1, ComboBox1 and DateEdit1, and ObjectMemo
    // uses CheckBox1 as a condition, so these names must stay in step with the control() calls
    // above.
    rpt::memo(band(p, QStringLiteral("Title"), btReportTitle, 0, 20), QStringLiteral("TitleMemo"),
              QStringLiteral("[Edit1], [ComboBox1], с [DateEdit1]"));
    TfrBand* md = band(p, QStringLiteral("MasterData"), btMasterData, 30, 20, reportfuzz::kRecords);
    rpt::memo(md, QStringLiteral("ObjectMemo"), QStringLiteral("[OBJECT] [IF(CheckBox1, 'с историей', '')]"));
    rpt::memo(band(p, QStringLiteral("DetailHeader"), btDetailHeader, 60, 15), QStringLiteral("DetailHead"),
              QStringLiteral("Изменения"));
    // The detail band reads the second data set, reportfuzz::kHistory, under its master band.
    TfrBand* dd = band(p, QStringLiteral("DetailData"), btDetailData, 80, 15, reportfuzz::kHistory);
    rpt::memo(dd, QStringLiteral("EditMemo"), QStringLiteral("[DM.HistoryQ.\"DATEEDIT\"] [USERNAME]"));
    rpt::memo(band(p, QStringLiteral("DetailFooter"), btDetailFooter, 100, 15), QStringLiteral("DetailCount"),
              QStringLiteral("[COUNT()] изменений"));
    // A second report page with only a summary band.
    TfrPage* second = rpt::page(r, QStringLiteral("Page2"));
    rpt::memo(band(second, QStringLiteral("Summary2"), btReportSummary, 0, 20), QStringLiteral("Page2Memo"),
              QStringLiteral("Вторая страница, [PAGE#]"));
}

// Variables v1 = v2 + v2, ..., the last one `last`.
void doubling(TfrReport& r, int levels, const QString& last) {
    // For levels 3 and last "1" this adds "v1=v2 + v2", "v2=v3 + v3" and "v3=1"; v1 then stands
    // for 2^(levels - 1) copies of last, here 4.
    for (int i = 1; i < levels; ++i)
        r.Dictionary()->Variables.Add(QStringLiteral("v%1=v%2 + v%2").arg(i).arg(i + 1));
    r.Dictionary()->Variables.Add(QStringLiteral("v%1=%2").arg(levels).arg(last));
}

// Thirty variables, each using the next twice (v1 = v2 + v2, ..., v30 = 1):
// a build computes each once per record, where computing them at every use
// took minutes.
void doublingReport(TfrReport& r) {
    // With 30 levels v1 is 2^29 = 536870912; each level is used twice, so evaluating at every use
    // would mean 2^29 evaluations of v30.
    doubling(r, 30, QStringLiteral("1"));
    TfrBand* md = band(rpt::page(r), QStringLiteral("MasterData"), btMasterData, 0, 20, reportfuzz::kRecords);
    rpt::memo(md, QStringLiteral("Doubled"), QStringLiteral("[v1]"));
}

// The same doubling of a text ('x'), its length shown: the builder stops
// at the bound of a text, naming the variable, where it once built texts of
// gigabytes.
void doublingTextReport(TfrReport& r) {
    // Here v1 would be a text of 2^29 characters; the seed list marks this report as one the build
    // must refuse.
    doubling(r, 30, QStringLiteral("'x'"));
    TfrBand* md = band(rpt::page(r), QStringLiteral("MasterData"), btMasterData, 0, 20, reportfuzz::kRecords);
    rpt::memo(md, QStringLiteral("Length"), QStringLiteral("[LENGTH(v1)]"));
}

// A text of 10000 characters joined with itself a thousand times: refused
// at the bound, where joining once cost the square of the result.
void longJoinReport(TfrReport& r) {
    // v is a quoted literal of 10000 characters; the memo joins 1000 copies of v with " + ", which
    // would make 10,000,000 characters.
    r.Dictionary()->Variables.Add(QStringLiteral("v='%1'").arg(QString(10000, u'x')));
    TfrBand* md = band(rpt::page(r), QStringLiteral("MasterData"), btMasterData, 0, 20, reportfuzz::kRecords);
    rpt::memo(md, QStringLiteral("Length"),
              QStringLiteral("[LENGTH(%1)]").arg(QStringList(1000, QStringLiteral("v")).join(QStringLiteral(" + "))));
}

// A date format of 2^20 letters "c", made by doubling: stopped at the
// bound of a text, where reading the format took hours.
void formatLettersReport(TfrReport& r) {
    // 21 levels give 2^20 = 1048576 letters "c" as the format passed to FORMATDATETIME.
    doubling(r, 21, QStringLiteral("'c'"));
    TfrBand* md = band(rpt::page(r), QStringLiteral("MasterData"), btMasterData, 0, 20, reportfuzz::kRecords);
    rpt::memo(md, QStringLiteral("Formatted"), QStringLiteral("[FORMATDATETIME(v1, DATECREATE)]"));
}

// Display formats of long runs of one letter on a date (the year's run
// gives four digits however long), and one of mixed runs.
void displayFormatLettersReport(TfrReport& r) {
    TfrBand* md = band(rpt::page(r), QStringLiteral("MasterData"), btMasterData, 0, 20, reportfuzz::kRecords);
    // A format of 20 letters "c" followed by 400 letters "y"; the second memo repeats a mix of
    // runs and quoted quote characters four times.
    rpt::memo(md, QStringLiteral("Letters"), QStringLiteral("[DATECREATE]"))->DisplayFormat =
        QString(20, u'c') + QString(400, u'y');
    rpt::memo(md, QStringLiteral("Runs"), QStringLiteral("[DATECREATE]"), 200)->DisplayFormat =
        QStringLiteral("dddd mmmm yyyy hhhh nnnn ssss zzzz '\"' \"'\" ").repeated(4);
}

// Text functions over a text at the bound, one a search for a long needle
// that once took the product of the two lengths.
void textTermsReport(TfrReport& r) {
    // v1 is 2^20 characters of "x". The first POS needle is "y" plus 524287 characters, 524288 in
    // all, and cannot match; the second is the first half of v1, 524288 characters.
    doubling(r, 21, QStringLiteral("'x'"));
    rpt::memo(band(rpt::page(r), QStringLiteral("Title"), btReportTitle, 0, 20), QStringLiteral("Terms"),
              QStringLiteral("[LENGTH(UPPERCASE(v1)) + LENGTH(LOWERCASE(v1)) + LENGTH(TRIM(v1)) + "
                             "POS('y' + COPY(v1, 1, 524287), v1) + POS(COPY(v1, 1, 524288), v1) + POS('xy', v1)]"));
}

// Reports the builder refuses: a band that is its own child's child, and
// a stretched text taller than any page (its prepared file would not read
// back).
void childCycleReport(TfrReport& r) {
    // Child1 names Child2 as its child and Child2 names Child1, so following ChildBand from
    // MasterData never ends; the seed list expects a refused build.
    TfrPage* p = rpt::page(r);
    TfrBand* md = band(p, QStringLiteral("MasterData"), btMasterData, 0, 20, reportfuzz::kRecords);
    md->ChildBand = QStringLiteral("Child1");
    band(p, QStringLiteral("Child1"), btChild, 30, 20)->ChildBand = QStringLiteral("Child2");
    band(p, QStringLiteral("Child2"), btChild, 60, 20)->ChildBand = QStringLiteral("Child1");
}

void tallTextReport(TfrReport& r) {
    TfrPage* p = rpt::page(r);
    TfrBand* md = band(p, QStringLiteral("MasterData"), btMasterData, 0, 20, reportfuzz::kRecords);
    md->Stretched = true;
    // "[OBJECT]" repeated 800 times in a memo only 4 wide with a font height of -400, stretched
    // along with its band.
    TfrMemoView* m = rpt::memo(md, QStringLiteral("Tall"), QStringLiteral("[OBJECT]").repeated(800), 0, 4);
    m->Stretched = true;
    m->Font.SetHeight(-400);
}

// Every object kind and value type, written directly.
TfrPreparedReport everyValue() {
    // Built as a prepared report directly, without a build, so it can hold kinds and values no
    // seed report produces.
    TfrPreparedReport r;
    r.Title = QStringLiteral("Значения");
    r.PrintIfEmpty = false;
    TfrPreparedStyle bold;
    bold.FontName = QStringLiteral("Times New Roman");
    bold.FontHeight = 12;
    bold.FontStyle = 1u << fsBold | 1u << fsUnderline | 1u << fsStrikeOut;
    bold.Alignment = haJustify;
    bold.VAlignment = vaBottom;
    bold.WordWrap = false;
    bold.Frame = frAllSides;
    bold.FrameWidth = 3;
    bold.FillColor = clYellow;
    bold.LineWidth = 4;
    bold.LineColor = clBlue;
    // AddStyle returns the style's index; every object added below refers to this one style.
    const int style = r.AddStyle(bold);
    TfrPreparedPage page;
    page.Width = 400;
    page.Height = 300;
    // Appends an object to the page with the shared style; text, value, format and data default to
    // empty for kinds that do not use them.
    auto add = [&](TfrObjectKind kind, QRect rect, QString text = QString(), QVariant value = QVariant(),
                   QString format = QString(), QByteArray data = QByteArray()) {
        page.Objects.push_back({kind, style, rect, std::move(text), std::move(value), std::move(format),
                                std::move(data)});
    };
    add(TfrObjectKind::Text, QRect(10, 10, 100, 20), QStringLiteral("42"), QVariant(qint64(42)));
    add(TfrObjectKind::Text, QRect(10, 30, 100, 20), QStringLiteral("3,14"), QVariant(3.14),
        QStringLiteral("0.00"));
    add(TfrObjectKind::Text, QRect(10, 50, 100, 20), QStringLiteral("09.01.2024"), QVariant(QDate(2024, 1, 9)),
        QStringLiteral("dd.mm.yyyy"));
    add(TfrObjectKind::Text, QRect(10, 70, 100, 20), QStringLiteral("09.01.2024 8:30"),
        QVariant(QDateTime(QDate(2024, 1, 9), QTime(8, 30))));
    add(TfrObjectKind::Text, QRect(10, 90, 100, 40), QStringLiteral("две\nстроки"));
    // QRect from two points keeps them as given: top-left (120,100), bottom-right (20,10), so
    // width is 20 - 120 + 1 = -99 and height 10 - 100 + 1 = -89.
    add(TfrObjectKind::Line, QRect(QPoint(120, 100), QPoint(20, 10)));
    add(TfrObjectKind::Rectangle, QRect(130, 10, 40, 30));
    add(TfrObjectKind::RoundRectangle, QRect(180, 10, 40, 30));
    add(TfrObjectKind::Ellipse, QRect(230, 10, 40, 30));
    add(TfrObjectKind::Picture, QRect(280, 10, 60, 40), QString(), QVariant(), QString(), reportfuzz::SmallPicture());
    TfrChartData chart;
    chart.Kind = ckLine;
    chart.Title = QStringLiteral("Линия");
    chart.Labels = {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")};
    // Values include a negative number, so the chart has points below zero.
    chart.Values = {1.5, -2, 7};
    // The chart travels as the bytes of chart.Save() in the object's data.
    add(TfrObjectKind::Chart, QRect(130, 60, 200, 150), QString(), QVariant(), QString(), chart.Save());
    r.Pages.push_back(std::move(page));
    // A second page with no objects and default size.
    r.Pages.push_back(TfrPreparedPage());
    return r;
}

}  // namespace

// Takes exactly one argument, the corpus folder; any other count prints the usage and returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_seeds CORPUS_FOLDER\n");
        return 2;
    }
    // The application and the memory data sets are set up before any report is made, and data
    // lives until main returns, so every build below finds kRecords and kHistory.
    reportfuzz::StartOffscreenApplication();
    reportfuzz::DataSets data;
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString streams = root.filePath(QStringLiteral("fuzz_report_stream"));
    const QString prepared = root.filePath(QStringLiteral("fuzz_prepared_report"));
    // mkpath makes each folder with any missing parents and succeeds if it already exists.
    QDir().mkpath(streams);
    QDir().mkpath(prepared);
    // builds says whether PrepareReport must succeed for the seed; only seeds that build get a
    // prepared file.
    struct Seed {
        QString name;
        std::function<void(TfrReport&)> make;
        bool builds;
    };
    const std::vector<Seed> reports{
        {QStringLiteral("empty"), [](TfrReport&) {}, true},
        {QStringLiteral("grouped"), groupedReport, true},
        {QStringLiteral("objects"), objectsReport, true},
        {QStringLiteral("master_detail"), masterDetailReport, true},
        {QStringLiteral("doubling"), doublingReport, true},
        {QStringLiteral("child_cycle"), childCycleReport, false},
        {QStringLiteral("tall_text"), tallTextReport, false},
        {QStringLiteral("doubling_text"), doublingTextReport, false},
        {QStringLiteral("long_join"), longJoinReport, false},
        {QStringLiteral("format_letters"), formatLettersReport, false},
        {QStringLiteral("display_format_letters"), displayFormatLettersReport, true},
        {QStringLiteral("text_terms"), textTermsReport, true},
    };
    // The report stream is written before the build, so refused reports still become .frf seeds
    // for fuzz_report_stream.
    for (const Seed& seed : reports) {
        TfrReport report;
        seed.make(report);
        write(streams + u'/' + seed.name + QStringLiteral(".frf"), report.SaveToStream());
        // Dialogs are turned off as in fuzz_report_stream, so the build runs the same way the fuzz
        // target does.
        report.ShowDialogs = false;
        QString error;
        try {
            report.PrepareReport();
        } catch (const EReportError& e) {
            error = e.message();
        }
        // A mismatch either way stops the run with status 1: a refused seed that built, or a
        // building seed that failed, printed with the builder's message.
        if (error.isEmpty() != seed.builds) {
            std::fprintf(stderr, "report_seeds: %s: %s\n", qPrintable(seed.name),
                         error.isEmpty() ? "built, but should be refused" : qPrintable(error));
            return 1;
        }
        if (seed.builds)
            write(prepared + u'/' + seed.name + QStringLiteral(".frp"), report.PreparedReport().Save());
    }
    // The hand-built prepared report is written last, next to the prepared files from the builds.
    write(prepared + QStringLiteral("/every_value.frp"), everyValue().Save());
    return 0;
}
