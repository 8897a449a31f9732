// Long texts inside one step of a report build: a date format of many
// letters "c" through FORMATDATETIME and through a memo's display format,
// and one memo of 100 text-function terms over a text at the bound, with
// how often the build's progress callback ran and the longest time between
// two of its calls. The baseline is a plain loop making the same texts
// with the same string calls. Then POS of a needle of many letters that
// differs from the text in its first letter only, over a text at the
// bound, against finding it with a plain scan. Arguments: the format
// lengths to run (default 32768 1048576), "pos:N" for needle lengths
// (default 524288); "-" leaves the terms out.
#include <QDate>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

#include "bench/BenchApp.h"
#include "bench/BenchCheck.h"
#include "platform/core/FormatSettings.h"
#include "platform/report/engine/Builder.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/model/Views.h"
#include "platform/report/prepared/Prepared.h"

namespace {
const QString kBound = QStringLiteral("текст длиннее %1 знаков").arg(TfrPreparedReport::MaxTextLength);

// Levels of doubling variables that make a text of 2^(levels-1) copies of one.
int levelsFor(qsizetype length) {
    int levels = 1;
    while ((qsizetype(1) << (levels - 1)) < length) ++levels;
    return levels;
}

// v1 = v2 + v2, ..., the last one `last`.
void doubling(TfrReport& r, int levels, const QString& last) {
    for (int i = 1; i < levels; ++i)
        r.Dictionary()->Variables.Add(QStringLiteral("v%1=v%2 + v%2").arg(i).arg(i + 1));
    r.Dictionary()->Variables.Add(QStringLiteral("v%1=%2").arg(levels).arg(last));
}

TfrMemoView* titleMemo(TfrReport& r, const QString& text) {
    auto* p = new TfrPage(&r);
    p->SetName(QStringLiteral("Page1"));
    auto* b = new TfrBand(&r);
    b->SetName(QStringLiteral("Title"));
    b->BandType = btReportTitle, b->Top = 0, b->Height = 20;
    b->SetParent(p);
    auto* m = new TfrMemoView(&r);
    m->SetName(QStringLiteral("MM"));
    m->Memo.SetText(text);
    m->Width = 200, m->Height = 20;
    m->SetParent(b);
    r.ShowDialogs = false;
    return m;
}

struct Outcome {
    double ms = 0;
    qsizetype length = 0;      // characters of text built
    QString error;
    int hookCalls = 0;
    double longestGapMs = 0;   // between the start, the callback's calls and the end
};

Outcome build(TfrReport& r) {
    Outcome o;
    TfrReportBuilder b(&r);
    QElapsedTimer t;
    qint64 last = 0;
    b.OnProgress = [&](int) {
        const qint64 now = t.nsecsElapsed();
        ++o.hookCalls;
        o.longestGapMs = std::max(o.longestGapMs, double(now - last) / 1e6);
        last = now;
    };
    TfrPreparedReport out;
    t.start();
    try {
        b.Build(out);
        for (const TfrPreparedPage& p : out.Pages)
            for (const TfrPreparedObject& x : p.Objects) o.length += x.Text.size();
    } catch (const EReportError& e) {
        o.error = e.message();
    }
    const qint64 end = t.nsecsElapsed();
    o.ms = double(end) / 1e6;
    o.longestGapMs = std::max(o.longestGapMs, double(end - last) / 1e6);
    return o;
}

// The text a format of `letters` letters "c" makes for today, held to the
// bound, by plain appends.
double plainFormat(qsizetype letters, qsizetype& length) {
    QElapsedTimer t;
    t.start();
    const QString one = DateToStr(QDate::currentDate());
    QString out;
    for (qsizetype i = 0; i < letters && out.size() + one.size() <= TfrPreparedReport::MaxTextLength; ++i) out += one;
    length = out.size();
    return double(t.nsecsElapsed()) / 1e6;
}

// The 100 terms: each kind ten times.
const char* const kTerms[] = {
    "LENGTH(UPPERCASE(v1))", "LENGTH(LOWERCASE(v1))", "LENGTH(TRIM(v1))", "LENGTH(COPY(v1, 2, 1048576))",
    "POS('y', v1)",          "POS('X', UPPERCASE(v1))", "LENGTH(STR(v1))", "LENGTH(v1 + '')",
    "POS('xy', LOWERCASE(v1))", "LENGTH(TRIM(COPY(v1, 1, 524288)))",
};

double plainTerms(const QString& v1, qint64& sum) {
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < 10; ++k) {
        sum += v1.toUpper().size() + v1.toLower().size() + v1.trimmed().size() + v1.mid(1, 1048576).size();
        sum += v1.indexOf(QStringLiteral("y")) + 1 + v1.toUpper().indexOf(QStringLiteral("X")) + 1;
        sum += QString(v1).size() + (v1 + QString()).size() + v1.toLower().indexOf(QStringLiteral("xy")) + 1;
        sum += v1.mid(0, 524288).trimmed().size();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

void print(const char* what, qsizetype letters, const Outcome& o) {
    std::printf("%-32s %8lld letters: %10.1f ms, %8lld characters%s%s, progress calls %d, longest gap %.1f ms\n",
                what, static_cast<long long>(letters), o.ms, static_cast<long long>(o.length),
                o.error.isEmpty() ? "" : ", stopped: ", o.error.toUtf8().constData(), o.hookCalls, o.longestGapMs);
}
}  // namespace

int main(int argc, char** argv) {
    bench::App app(argc, argv);
    return bench::guarded("bench_report_text", [&] {
        std::vector<qsizetype> lengths, needles;
        bool terms = true;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "-") == 0) terms = false;
            else if (std::strncmp(argv[i], "pos:", 4) == 0) needles.push_back(std::atoll(argv[i] + 4));
            else lengths.push_back(std::atoll(argv[i]));
        }
        if (lengths.empty()) lengths = {32768, 1048576};
        if (needles.empty()) needles = {524288};
        double ours = 0, plain = 0;
        for (const qsizetype letters : lengths) {
            qsizetype expected = 0;
            const double base = plainFormat(letters, expected);
            {
                TfrReport r;
                doubling(r, levelsFor(letters), QStringLiteral("'c'"));
                titleMemo(r, QStringLiteral("[FORMATDATETIME(COPY(v1, 1, %1), DATE)]").arg(letters));
                const Outcome o = build(r);
                print("FORMATDATETIME", letters, o);
                bench::check(o.error.isEmpty() ? o.length == expected : o.error.contains(kBound, Qt::CaseInsensitive),
                             "FORMATDATETIME made a text of another length");
                ours += o.ms, plain += base;
            }
            {
                TfrReport r;
                titleMemo(r, QStringLiteral("[DATE]"))->DisplayFormat = QString(letters, u'c');
                const Outcome o = build(r);
                print("display format", letters, o);
                bench::check(o.error.isEmpty() ? o.length == expected : o.error.contains(kBound, Qt::CaseInsensitive),
                             "the display format made a text of another length");
                ours += o.ms, plain += base;
            }
            std::printf("%-32s %8lld letters: %10.1f ms\n", "plain loop", static_cast<long long>(letters), base);
        }
        if (terms) {
            TfrReport r;
            doubling(r, 21, QStringLiteral("'x'"));
            QStringList parts;
            for (int i = 0; i < 100; ++i) parts << QString::fromLatin1(kTerms[i % 10]);
            titleMemo(r, u'[' + parts.join(QStringLiteral(" + ")) + u']');
            const Outcome o = build(r);
            print("100 terms over a bound text", TfrPreparedReport::MaxTextLength, o);
            bench::check(o.error.isEmpty(), "the terms failed");
            qint64 sum = 0;
            const double base = plainTerms(QString(TfrPreparedReport::MaxTextLength, u'x'), sum);
            std::printf("%-32s %8lld letters: %10.1f ms (%lld)\n", "plain loop", static_cast<long long>(TfrPreparedReport::MaxTextLength), base,
                        static_cast<long long>(sum));
            ours += o.ms, plain += base;
        }
        for (const qsizetype needle : needles) {
            TfrReport r;
            doubling(r, 21, QStringLiteral("'x'"));
            titleMemo(r, QStringLiteral("[POS('y' + COPY(v1, 1, %1), v1)]").arg(needle - 1));
            const Outcome o = build(r);
            print("POS of a long needle", needle, o);
            bench::check(o.error.isEmpty(), "the search failed");
            // The plain scan: the text has no "y" at all.
            QElapsedTimer t;
            t.start();
            const QString text(TfrPreparedReport::MaxTextLength, u'x');
            const qsizetype at = text.indexOf(u'y');
            const double base = double(t.nsecsElapsed()) / 1e6;
            std::printf("%-32s %8lld letters: %10.1f ms (%lld)\n", "plain scan", static_cast<long long>(needle), base,
                        static_cast<long long>(at));
            ours += o.ms, plain += base;
        }
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("bench_report_text: ratio %.2f peak_mib %.1f\n", ours / plain, double(ru.ru_maxrss) / 1024.0);
        return 0;
    });
}
