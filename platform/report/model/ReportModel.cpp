/*
 * Defines the stream properties of the report classes, the parent/child tree of report parts, and
 * the saving and loading of reports and dictionaries. Parent links are separate from ownership:
 * the owner deletes parts, while SetParent only keeps the children lists and forbids cycles.
 * Loading runs in stages. The bytes are parsed into a TStreamObject, its class and Version are
 * checked, and it is read once into a scratch object before the target is replaced, so data that
 * fails those checks is refused before anything changes. Reader failures come out as
 * EReportDamaged, and a newer version comes out as EReportError.
 */
#include "platform/report/model/ReportModel.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamBinary.h"
#include "platform/report/model/DialogControls.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/Views.h"
#include "platform/report/prepared/Prepared.h"

JA_DEFINE_CLASS(TfrComponent, TComponent, nullptr)

JA_DEFINE_CLASS(TfrBand, TfrComponent, [](TClassBuilder<TfrBand>& b) {
    b.Enumeration("BandType",
                  {"btReportTitle", "btReportSummary", "btPageHeader", "btPageFooter", "btColumnHeader",
                   "btColumnFooter", "btMasterHeader", "btMasterData", "btMasterFooter", "btDetailHeader",
                   "btDetailData", "btDetailFooter", "btGroupHeader", "btGroupFooter", "btChild"},
                  &TfrBand::BandType, &TfrBand::BandType, std::nullopt);
    b.Integer("Top", &TfrBand::Top, 0);
    b.Integer("Height", &TfrBand::Height, std::nullopt);
    b.String("DataSet", &TfrBand::DataSet);
    b.String("Condition", &TfrBand::Condition);
    b.Boolean("Stretched", &TfrBand::Stretched, &TfrBand::Stretched, false);
    b.Boolean("StartNewPage", &TfrBand::StartNewPage, &TfrBand::StartNewPage, false);
    b.String("ChildBand", &TfrBand::ChildBand);
})

JA_DEFINE_CLASS(TfrPage, TfrComponent, [](TClassBuilder<TfrPage>& b) {
    b.Integer("PaperWidth", &TfrPage::PaperWidth, 210);
    b.Integer("PaperHeight", &TfrPage::PaperHeight, 297);
    b.Enumeration("Orientation", {"poPortrait", "poLandscape"}, &TfrPage::Orientation, &TfrPage::Orientation, 0);
    b.Integer("LeftMargin", &TfrPage::LeftMargin, 10);
    b.Integer("TopMargin", &TfrPage::TopMargin, 10);
    b.Integer("RightMargin", &TfrPage::RightMargin, 10);
    b.Integer("BottomMargin", &TfrPage::BottomMargin, 10);
    b.Integer("Columns", &TfrPage::Columns, 1);
    b.Integer("ColumnGap", &TfrPage::ColumnGap, 0);
})

JA_DEFINE_CLASS(TfrDialogPage, TfrComponent, [](TClassBuilder<TfrDialogPage>& b) {
    b.String("Caption", &TfrDialogPage::Caption);
    b.Integer("Width", &TfrDialogPage::Width, 320);
    b.Integer("Height", &TfrDialogPage::Height, 200);
})

JA_DEFINE_CLASS(TfrReport, TfrComponent, [](TClassBuilder<TfrReport>& b) {
    // Always written, first: a reader decides from it whether it can go on.
    b.Integer("Version", &TfrReport::Version, std::nullopt);
    b.String("Title", &TfrReport::Title).HasDefault = true;
    b.Boolean("PrintIfEmpty", &TfrReport::PrintIfEmpty, &TfrReport::PrintIfEmpty, true);
    b.Object("Dictionary", TfrDataDictionary::StaticClass(), [](const TfrReport& r) { return r.Dictionary(); });
})

// --- parts ---------------------------------------------------------------

TfrComponent::TfrComponent(TComponent* owner) : TComponent(owner) {}

// Children are detached, not deleted, because deletion belongs to the owner. Both kinds of link
// are undone, so no list keeps a pointer to a destroyed part.
TfrComponent::~TfrComponent() {
    for (TfrComponent* c : children_) c->parent_ = nullptr;
    if (parent_) parent_->children_.removeOne(this);
}

void TfrComponent::SetParent(TfrComponent* parent) {
    if (parent == parent_) return;
    // Walks up from the new parent. Meeting this part on the way means the move would make a
    // cycle, such as a page given one of its own bands as parent, and it is refused before any
    // link changes.
    for (TfrComponent* p = parent; p; p = p->parent_)
        if (p == this) throw EReportError(QStringLiteral("Объект не может содержать сам себя"));
    if (parent_) parent_->children_.removeOne(this);
    parent_ = parent;
    if (parent_) parent_->children_.append(this);
}

void TfrComponent::SetParentComponent(TComponent* parent) {
    // The stream nests pages in the report, but the report is their owner,
    // not their parent: a page read back stands as a page made here does.
    if (dynamic_cast<TfrReport*>(parent)) parent = nullptr;
    SetParent(dynamic_cast<TfrComponent*>(parent));
}

TfrReport* TfrComponent::Report() const {
    // Returns the owning report, or this part when it is itself a report; otherwise null.
    if (auto* r = dynamic_cast<TfrReport*>(Owner())) return r;
    return dynamic_cast<TfrReport*>(const_cast<TfrComponent*>(this));
}

void TfrComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // Walks a copy of the children list, so proc may re-parent parts without disturbing the walk,
    // and passes only the children that root owns. When root is this part, the base class then
    // adds its own components.
    for (TfrComponent* c : QList<TfrComponent*>(children_))
        if (c->Owner() == root) proc(c);
    if (root == this) TComponent::GetChildren(proc, root);
}

QList<TfrBand*> TfrPage::Bands() const {
    QList<TfrBand*> out;
    for (TfrComponent* c : Children())
        if (auto* b = dynamic_cast<TfrBand*>(c)) out.append(b);
    return out;
}

// Uses 96 pixels per inch and 25.4 mm per inch, rounding to nearest for non-negative sizes: 210 mm
// gives 793.7 + 0.5, so 794 px.
int TfrPage::MmToPx(double mm) { return int(mm * 96.0 / 25.4 + 0.5); }
// Landscape swaps paper width and height.
int TfrPage::PageWidthPx() const { return MmToPx(Orientation == poLandscape ? PaperHeight : PaperWidth); }
int TfrPage::PageHeightPx() const { return MmToPx(Orientation == poLandscape ? PaperWidth : PaperHeight); }

// --- report -------------------------------------------------------------------

TfrReport::TfrReport(TComponent* owner)
    : TfrComponent(owner), dictionary_(std::make_unique<TfrDataDictionary>()),
      prepared_(std::make_unique<TfrPreparedReport>()) {
    RegisterReportClasses();
}

TfrReport::~TfrReport() = default;

QList<TfrPage*> TfrReport::Pages() const {
    QList<TfrPage*> out;
    // Pages come from the owned components, not from the children, since SetParentComponent keeps
    // pages without a parent.
    for (TComponent* c : ComponentList())
        if (auto* p = dynamic_cast<TfrPage*>(c)) out.append(p);
    return out;
}

QList<TfrDialogPage*> TfrReport::DialogPages() const {
    QList<TfrDialogPage*> out;
    for (TComponent* c : ComponentList())
        if (auto* p = dynamic_cast<TfrDialogPage*>(c)) out.append(p);
    return out;
}

TfrComponent* TfrReport::FindObject(const QString& name) const {
    return dynamic_cast<TfrComponent*>(FindComponent(name));
}

void TfrReport::Clear() {
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
    dictionary_->Clear();
    Title = QStringLiteral("Отчет");
    PrintIfEmpty = true;
    Version = CurrentVersion;
    // Unknown properties kept from an earlier load are dropped too.
    UnknownProperties().clear();
}

QByteArray TfrReport::SaveToStream() const {
    // The stream always declares CurrentVersion. Version is set only for the write and put back
    // afterwards, so a loaded older version stays in memory as it was.
    auto* self = const_cast<TfrReport*>(this);
    const int keep = self->Version;
    self->Version = CurrentVersion;
    QByteArray out = WriteComponent(self);
    self->Version = keep;
    return out;
}

namespace {
EReportDamaged damaged(const QString& what, const QString& detail) {
    return EReportDamaged(what + QStringLiteral(": ") + detail, detail);
}

// The version a stream declares (1 when it has none), checked before any
// object is made from it.
void checkVersion(const TStreamObject& obj, const char* className, int current, const QString& what) {
    if (obj.className != className)
        throw damaged(what, QStringLiteral("поток не является %1 (класс %2)")
                                .arg(QString::fromLatin1(className), QString::fromLatin1(obj.className)));
    // A stream without Version passes as version 1. Zero, a negative or a non-integer counts as
    // damage. A value above current means a newer format and raises EReportError rather than
    // damage.
    for (const TStreamProperty& p : obj.properties)
        if (p.name == "Version") {
            if (!p.value.isInteger() || p.value.integer < 1)
                throw damaged(what, QStringLiteral("неверный номер версии формата"));
            if (p.value.integer > current)
                throw EReportError(QStringLiteral("%1 записан более новой версией программы (версия формата %2, "
                                                  "поддерживается до %3)")
                                       .arg(what).arg(p.value.integer).arg(current));
        }
}

// Whatever stops the reader means the bytes are damaged.
template <class F>
auto wrapRead(const QString& what, F&& f) {
    // EReportDamaged passes through unchanged, so its message is not wrapped twice. Any other
    // Exception becomes EReportDamaged with its message, and other exception types pass through.
    try {
        return f();
    } catch (const EReportDamaged&) {
        throw;
    } catch (const Exception& e) {
        throw EReportDamaged(QStringLiteral("%1 не читается: %2").arg(what, e.message()), e.message());
    }
}
}  // namespace

void TfrReport::LoadFromStream(const QByteArray& bytes) {
    RegisterReportClasses();
    const QString what = QStringLiteral("Отчет");
    TStreamObject obj = wrapRead(what, [&] { return ReadObjectBinary(bytes); });
    checkVersion(obj, "TfrReport", CurrentVersion, what);
    // A trial read into a scratch report finds every error before this
    // report is touched.
    wrapRead(what, [&] {
        std::unique_ptr<TComponent> trial = ReadComponentObject(obj);
        // A stream whose root reads as another class counts as damage too.
        if (!dynamic_cast<TfrReport*>(trial.get())) throw damaged(what, QStringLiteral("неверный класс"));
        return 0;
    });
    // FileName is carried across Clear, which would otherwise reset it.
    const QString fileName = FileName;
    Clear();
    wrapRead(what, [&] {
        ReadComponentInto(obj, this);
        return 0;
    });
    FileName = fileName;
}

void TfrReport::SaveToFile(const QString& fileName) const { WriteReportFile(fileName, SaveToStream()); }

void TfrReport::LoadFromFile(const QString& fileName) {
    // FileName is set only after LoadFromStream has returned without error.
    LoadFromStream(ReadReportFile(fileName));
    FileName = fileName;
}

void RegisterReportClasses() {
    RegisterClasses({&TfrReport::StaticClass(), &TfrPage::StaticClass(), &TfrDialogPage::StaticClass(),
                     &TfrBand::StaticClass(), &TfrMemoView::StaticClass(), &TfrPictureView::StaticClass(),
                     &TfrLineView::StaticClass(), &TfrShapeView::StaticClass(), &TfrChartView::StaticClass(),
                     &TfrDataDictionary::StaticClass(), &TfrLabelControl::StaticClass(),
                     &TfrEditControl::StaticClass(), &TfrComboBoxControl::StaticClass(),
                     &TfrDateEditControl::StaticClass(), &TfrCheckBoxControl::StaticClass(),
                     &TfrButtonControl::StaticClass()});
}

// --- dictionary ------------------------------------------------------------------------

JA_DEFINE_CLASS(TfrDataDictionary, TComponent, [](TClassBuilder<TfrDataDictionary>& b) {
    b.Integer("Version", &TfrDataDictionary::Version, std::nullopt);
    b.Strings("Variables", TStringList::StaticClass(), &TfrDataDictionary::Variables);
    b.Strings("DisabledDataSets", TStringList::StaticClass(), &TfrDataDictionary::DisabledDataSets);
})

bool TfrDataDictionary::FindVariable(const QString& name, QString& expression) const {
    // Variables holds 'name=expression' lines; IndexOfName matches the part before '='.
    const int i = Variables.IndexOfName(name);
    if (i < 0) return false;
    expression = Variables.ValueFromIndex(i);
    return true;
}

void TfrDataDictionary::Clear() {
    Variables.Clear();
    DisabledDataSets.Clear();
    Version = CurrentVersion;
}

void TfrDataDictionary::Assign(const TPersistent* source) {
    // Only the two lists are copied, and Version stays this dictionary's own.
    if (auto* d = dynamic_cast<const TfrDataDictionary*>(source)) {
        Variables.Assign(&d->Variables);
        DisabledDataSets.Assign(&d->DisabledDataSets);
        return;
    }
    TComponent::Assign(source);
}

QByteArray TfrDataDictionary::SaveToStream() const {
    auto* self = const_cast<TfrDataDictionary*>(this);
    // Unlike the report's save, this leaves Version at CurrentVersion afterwards.
    self->Version = CurrentVersion;
    return WriteComponent(self);
}

void TfrDataDictionary::LoadFromStream(const QByteArray& bytes) {
    RegisterReportClasses();
    const QString what = QStringLiteral("Словарь");
    TStreamObject obj = wrapRead(what, [&] { return ReadObjectBinary(bytes); });
    checkVersion(obj, "TfrDataDictionary", CurrentVersion, what);
    // The scratch dictionary takes the whole read, and Assign then copies only its two lists into
    // this one.
    TfrDataDictionary trial;
    wrapRead(what, [&] {
        ReadComponentInto(obj, &trial);
        return 0;
    });
    Assign(&trial);
}

void TfrDataDictionary::SaveToFile(const QString& fileName) const { WriteReportFile(fileName, SaveToStream()); }
void TfrDataDictionary::LoadFromFile(const QString& fileName) { LoadFromStream(ReadReportFile(fileName)); }
