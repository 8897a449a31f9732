/*
 * Builds a Qt dialog for a report's dialog page from its controls, placed at their own positions.
 * Each editable control gets a closure that copies the widget's value back into the control. The
 * closures run only when the dialog is accepted, so Cancel or closing the window leaves every
 * control as it was. ShowDialogPage runs the window modally and owns it for that call.
 */
#include "platform/report/render/DialogPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "platform/core/FormatSettings.h"
#include "platform/report/model/DialogControls.h"
#include "platform/ui/Guard.h"

QDialog* CreateDialogPageWindow(TfrDialogPage* page) {
    // No parent: the caller owns the window, and ShowDialogPage deletes it after exec.
    auto* dlg = new QDialog;
    dlg->setWindowTitle(page->Caption.isEmpty() ? QStringLiteral("Параметры отчета") : page->Caption);
    dlg->setFixedSize(page->Width, page->Height);
    // Write-back steps, run in child order once the dialog is accepted.
    std::vector<std::function<void()>> store;
    bool hasOk = false;
    for (TfrComponent* c : page->Children()) {
        // Children that are not controls get no widget.
        auto* ctl = dynamic_cast<TfrControl*>(c);
        if (!ctl) continue;
        QWidget* w = nullptr;
        if (auto* e = dynamic_cast<TfrEditControl*>(ctl)) {
            auto* edit = new QLineEdit(e->Text, dlg);
            store.push_back([e, edit] { e->Text = edit->text(); });
            w = edit;
        } else if (auto* cb = dynamic_cast<TfrComboBoxControl*>(ctl)) {
            auto* combo = new QComboBox(dlg);
            combo->addItems(cb->Items.ToStringList());
            // Editable, so a typed text that is not among the items is kept too.
            combo->setEditable(true);
            combo->setCurrentText(cb->Text);
            store.push_back([cb, combo] { cb->Text = combo->currentText(); });
            w = combo;
        } else if (auto* de = dynamic_cast<TfrDateEditControl*>(ctl)) {
            auto* date = new QDateEdit(dlg);
            date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            date->setCalendarPopup(true);
            // An empty date, or one that does not parse to a valid date, shows today.
            const QDate d = de->Date.isEmpty() ? QDate::currentDate() : StrToDate(de->Date);
            date->setDate(d.isValid() ? d : QDate::currentDate());
            store.push_back([de, date] { de->Date = DateToStr(date->date()); });
            w = date;
        } else if (auto* ch = dynamic_cast<TfrCheckBoxControl*>(ctl)) {
            auto* box = new QCheckBox(ch->Caption, dlg);
            box->setChecked(ch->Checked);
            store.push_back([ch, box] { ch->Checked = box->isChecked(); });
            w = box;
        } else if (auto* b = dynamic_cast<TfrButtonControl*>(ctl)) {
            // A button with no caption is named by its kind: "OK" for bkOK, "Отмена" for anything
            // else.
            auto* button = new QPushButton(
                b->Caption.isEmpty() ? (b->Kind == bkOK ? QStringLiteral("OK") : QStringLiteral("Отмена")) : b->Caption,
                dlg);
            if (b->Kind == bkOK) {
                hasOk = true;
                button->setDefault(true);
                QObject::connect(button, &QPushButton::clicked, dlg, &QDialog::accept);
            } else {
                QObject::connect(button, &QPushButton::clicked, dlg, &QDialog::reject);
            }
            w = button;
        } else {
            // Any other control kind shows as a plain label with its caption.
            w = new QLabel(ctl->Caption, dlg);
        }
        // The widget takes the control's name, so it can be found by that name.
        w->setObjectName(ctl->Name());
        w->setGeometry(ctl->Left, ctl->Top, ctl->Width, ctl->Height);
    }
    if (!hasOk) {
        // A page without an OK button still has a way on.
        auto* ok = new QPushButton(QStringLiteral("OK"), dlg);
        ok->setDefault(true);
        // Placed 8 pixels from the right edge and 8 from the bottom edge of the page, an 80 by 25
        // button.
        ok->setGeometry(page->Width - 88, page->Height - 33, 80, 25);
        QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    }
    // The vector of closures is copied into the handler, so it outlives this function.
    QObject::connect(dlg, &QDialog::accepted, dlg, Guarded([store] {
        for (const auto& s : store) s();
    }));
    return dlg;
}

bool ShowDialogPage(TfrDialogPage* page) {
    std::unique_ptr<QDialog> dlg(CreateDialogPageWindow(page));
    // True only when the dialog was accepted, that is, after its values were stored.
    return dlg->exec() == QDialog::Accepted;
}
