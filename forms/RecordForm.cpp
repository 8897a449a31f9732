#include "forms/RecordForm.h"

#include <memory>
#include <optional>

#include "forms/MagCtrls.h"
#include "forms/UsUnit.h"
#include "journal/DBStream.h"
#include "journal/DMUnit.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The button of that class the stored form already holds, else a new one on
// the panel. A component of that name and another class leaves the form
// without the button rather than failing.
template <class Button>
Button* placeButton(TUForm* form, TPanel* panel, const QString& name, int left, bool keepPlace) {
    if (TComponent* existing = form->FindComponent(name)) return dynamic_cast<Button*>(existing);
    auto* b = new Button(form);
    b->SetParent(panel);
    if (!keepPlace) b->SetBounds(left, 8, b->Width(), b->Height());
    return b;
}

// Takes the edit lock of a record unless another holds it; answers false
// after showing who holds the lock.
bool takeEditLock(int recId) {
    const std::optional<TEditLockHolder> holder = DM->TakeEditLock(recId);
    if (!holder) return true;
    MessageBoxes::Error(QStringLiteral("Запись открыта на редактирование другим пользователем\r\nПользователь: ") +
                        holder->FIO + QStringLiteral("\r\nДата/время: ") + DateTimeToStr(holder->DateCreate) +
                        QStringLiteral("\r\n"));
    return false;
}

// Removes every lock row of the record when the window is left, however.
// A lock that cannot be removed blocks the record for everyone, its author
// included, so the failure is shown rather than dropped.
struct EditLock {
    int recId = 0;
    bool taken = false;
    void Release() {
        if (!taken) return;
        taken = false;
        try {
            DM->ReleaseEditLock(recId);
        } catch (const std::exception& e) {
            MessageBoxes::Error(QStringLiteral("Не удалось снять блокировку записи %1: запись останется "
                                               "недоступной для редактирования, пока блокировка (строка HISTORY "
                                               "с KIND = 2) не будет удалена.\r\n").arg(recId) +
                                ExceptionText(e));
        }
    }
    ~EditLock() { Release(); }
};
}  // namespace

void ShowRecordForm(TDataSet* dataSet) {
    const QString fullPath = dataSet->FieldByName(QStringLiteral("FullPath"))->AsString();
    std::unique_ptr<TComponent> loaded = LoadUserForm(fullPath, QString(), 1);
    if (!loaded) return;
    auto* form = dynamic_cast<TUForm*>(loaded.get());
    if (!form) {
        MessageBoxes::Error(QStringLiteral("ОШИБКА! Форма не найдена"));
        return;
    }
    // The window frees the form itself after the modal run.
    form->FCloseAction = caHide;
    form->SetAutoScroll(false);
    auto* panel = new TPanel(form);
    panel->SetBevelInner(bvNone);
    panel->SetBevelOuter(bvNone);
    const int clientHeight = form->ClientHeight();
    form->SetClientHeight(clientHeight + panel->Height());
    panel->SetBounds(0, clientHeight, form->ClientWidth(), panel->Height());
    panel->SetParent(form);
    panel->SetAlign(alBottom);
    const int w = panel->Width();
    placeButton<TCancelButton>(form, panel, QStringLiteral("CancelButton"), w - 80 - 4, false);
    placeButton<TOKButton>(form, panel, QStringLiteral("OKButton"), w - 2 * 80 - 8, false);
    TSignButton* sign = placeButton<TSignButton>(form, panel, QStringLiteral("SignButton"), 4, true);
    form->SetName(QStringLiteral("frmEditRec"));
    form->SetBorderStyle(fbsDialog);
    form->SetFormStyle(fsNormal);
    form->SetUDataSet(dataSet);

    TField* recId = dataSet->FieldByName(QStringLiteral("RecID"));
    // A record without a number has no signatures yet.
    if (sign) sign->SetEnabled(!recId->IsNull());
    EditLock lock;
    if (dataSet->CanModify()) {
        if (!recId->IsNull()) {
            form->SetCaption(QStringLiteral("Редактирование записи"));
            lock.recId = recId->AsInteger();
            if (!takeEditLock(lock.recId)) return;
            lock.taken = true;
        } else {
            form->SetCaption(QStringLiteral("Создание записи"));
        }
        if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) dataSet->Edit();
    } else {
        form->SetCaption(QStringLiteral("Просмотр записи"));
        if (auto* ok = dynamic_cast<TWidgetControl*>(form->FindComponent(QStringLiteral("OKButton"))))
            ok->SetVisible(false);
    }
    const int result = form->ShowModal();
    if (result != mrOk && (dataSet->State() == dsEdit || dataSet->State() == dsInsert)) dataSet->Cancel();
    lock.Release();
}
