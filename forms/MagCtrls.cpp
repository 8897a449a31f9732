#include "forms/MagCtrls.h"

#include <QPainter>

#include "forms/UsUnit.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/Forms.h"

std::function<bool()> ShowPicDialogHook;
std::function<void(int, int)> ShowSignaturesHook;

TPgQuery* JournalRecordsQuery() { return DM ? DM->GRQuery : nullptr; }

// --- TPicButton ------------------------------------------------------------------------------

JA_DEFINE_CLASS(TPicButton, TSpeedButton, [](TClassBuilder<TPicButton>& b) {
    // The button's own editor has no name and is never written.
    b.Component("PicField", [](const TPicButton& c) -> TComponent* { return c.PicField(); },
                [](TPicButton& c, TComponent* v) { c.SetPicField(dynamic_cast<TdxDBGraphicEdit*>(v)); })
        .IsStored = [](const TPersistent* o) {
        auto* c = static_cast<const TPicButton*>(o);
        return c->PicField() && c->PicField() != c->OwnPicField();
    };
})

TPicButton::TPicButton(TComponent* owner) : TSpeedButton(owner) {
    own_ = new TdxDBGraphicEdit(this);
    picField_ = own_;
    OnClick = &TPicButton::PicButtonClick;
}

void TPicButton::SetPicField(TdxDBGraphicEdit* edit) {
    if (picField_ == edit) return;
    if (picField_ && picField_ != own_) RemoveFreeNotification(picField_);
    picField_ = edit;
    if (picField_ && picField_ != own_) FreeNotification(picField_);
}

void TPicButton::Notification(TComponent* component, TOperation operation) {
    TSpeedButton::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == picField_) picField_ = nullptr;
    if (component == own_) own_ = nullptr;
}

void TPicButton::PicButtonClick(TComponent* sender) {
    auto* button = dynamic_cast<TPicButton*>(sender);
    if (!button || !button->PicField() || !ShowPicDialogHook) return;
    TdxDBGraphicEdit* edit = button->PicField();
    if (!edit->CanModify()) return;
    // The dialog edits a copy, so Cancel leaves the editor's picture as it was.
    TPicture copy;
    copy.Assign(edit->Picture());
    DlgPicture = &copy;
    bool ok = false;
    try {
        ok = ShowPicDialogHook();
    } catch (...) {
        DlgPicture = nullptr;
        throw;
    }
    DlgPicture = nullptr;
    if (!ok) return;
    edit->Picture()->Assign(&copy);
    edit->PictureChanged();
}

// --- the record window's buttons ---------------------------------------------------------------

namespace {
void recordButton(TBitBtn* b, TBitBtnKind kind, const char* name, const QString& caption, int tabOrder) {
    b->SetAnchors((1u << akRight) | (1u << akBottom));
    b->SetBounds(b->Left(), b->Top(), 80, 25);
    b->SetTabOrder(tabOrder);
    b->SetKind(kind);
    b->SetName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->SetDefault(false);
}
}  // namespace

JA_DEFINE_CLASS(TOKButton, TBitBtn, nullptr)
JA_DEFINE_CLASS(TCancelButton, TBitBtn, nullptr)
JA_DEFINE_CLASS(TSignButton, TBitBtn, nullptr)

TOKButton::TOKButton(TComponent* owner) : TBitBtn(owner) {
    recordButton(this, bkOK, "OKButton", QStringLiteral("Запись"), 0);
    OnClick = &TOKButton::OKButtonClick;
}

void TOKButton::OKButtonClick(TComponent* sender) {
    if (!dynamic_cast<TOKButton*>(sender) || !DM) return;
    // What is still in the editors goes into the record first: a refused
    // value ends the click before the save and the modal result, so the
    // window stays with the typed text and nothing is stored.
    auto* form = dynamic_cast<TUForm*>(sender->Owner());
    TDataSet* shown = form ? form->UDataSet() : nullptr;
    TDataSet* records = DM->GRQuery;
    for (TDataSet* ds : {shown, shown == records ? nullptr : records})
        if (ds && ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->UpdateRecord();
    // A failed save has been shown and ends the click (EAbort) before the
    // modal result: the window stays open with the values.
    DM->UsrModify(sender->Owner());
}

TCancelButton::TCancelButton(TComponent* owner) : TBitBtn(owner) {
    recordButton(this, bkCancel, "CancelButton", QStringLiteral("Отмена"), 1);
}

namespace {
// Two glyph images side by side, enabled and disabled: a pen over a line.
QImage signGlyph() {
    QImage img(32, 16, QImage::Format_RGB32);
    img.fill(qRgb(0xC0, 0xC0, 0xC0));  // the transparent colour of the bottom-left pixel
    QPainter p(&img);
    for (int frame = 0; frame < 2; ++frame) {
        const int x = frame * 16;
        p.setPen(QPen(frame ? QColor(0x80, 0x80, 0x80) : QColor(0, 0, 0x80), 2));
        p.drawLine(x + 4, 11, x + 12, 3);
        p.setPen(QPen(frame ? QColor(0x80, 0x80, 0x80) : QColor(0x80, 0, 0), 1));
        p.drawLine(x + 2, 13, x + 14, 13);
    }
    return img;
}
}  // namespace

TSignButton::TSignButton(TComponent* owner) : TBitBtn(owner) {
    SetBounds(4, 8, 80, 25);
    SetCaption(QStringLiteral("ЭЦП"));
    static const QImage glyph = signGlyph();
    Glyph()->SetImage(glyph);
    NumGlyphs = 2;
    SetName(QStringLiteral("SignButton"));
    OnClick = &TSignButton::SignButtonClick;
}

void TSignButton::SignButtonClick(TComponent* sender) {
    if (!dynamic_cast<TSignButton*>(sender) || !DM || !ShowSignaturesHook) return;
    TField* recId = DM->GRQuery->Active() ? DM->GRQuery->FindField(QStringLiteral("RECID")) : nullptr;
    // A record without a number has nothing to sign.
    if (!recId || recId->IsNull()) return;
    ShowSignaturesHook(recId->AsInteger(), CurUserID);
}
