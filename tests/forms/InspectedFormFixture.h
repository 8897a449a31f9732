#pragma once
// A designer with its inspector on a small designed form, for the tests of
// the simple inspector's rows, appliers and the grid columns editor.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QStringList>

#include "forms/DesignUnit.h"
#include "forms/PropsEdit.h"
#include "forms/UsUnit.h"
#include "forms/magOI.h"
#include "forms/oiUnit.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/Forms.h"
#include "tests/support/ScriptedMessageBox.h"

struct DesignedWithInspector {
    void Open() {
        RegisterUFormVocabulary();
        oi = new ToiForm;
        designer = new TDesignForm;
        auto* form = new TUForm;
        form->SetName(QStringLiteral("UForm"));
        form->SetCaption(QStringLiteral("Форма"));
        auto* style = new TdxEditStyleController(form);
        style->SetName(QStringLiteral("aStyleController"));
        box = new TScrollBox(form);
        box->SetName(QStringLiteral("ScrollBox1"));
        box->SetParent(form);
        designer->SetDesignedForm(form);
        oi->LoadForm(form);
        designer->FModified = false;
    }
    void Close() {
        delete designer;
        delete oi;
        designer = nullptr;
        oi = nullptr;
    }

    TUForm* form() const { return designer->FForm; }

    // A control of the designed form in its scroll box, listed in the inspector.
    template <class T>
    T* add(const char* name) {
        auto* c = new T(form());
        c->SetName(QString::fromLatin1(name));
        c->SetParent(box);
        oi->AddComponentEntry(c, QStringLiteral(": "));
        return c;
    }

    // The rows shown, as "name=value".
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < oi->OI->topLevelItemCount(); ++i)
            out << oi->OI->GetPropertyName(i) + "=" + oi->OI->GetPropertyValue(i).toString();
        return out;
    }
    QStringList rowNames() const {
        QStringList out;
        for (int i = 0; i < oi->OI->topLevelItemCount(); ++i) out << oi->OI->GetPropertyName(i);
        return out;
    }
    QString row(const QString& name) const {
        for (int i = 0; i < oi->OI->topLevelItemCount(); ++i)
            if (oi->OI->GetPropertyName(i) == name) return oi->OI->GetPropertyValue(i).toString();
        return QStringLiteral("<none>");
    }

    void select(TComponent* c) {
        bool allow = true;
        ShowControlProperties(c, allow, designer->FModified);
    }

    // Edits the occurrence-th row of that name as the inspector does: the
    // row's new text, then the inspector's handler (one undo step).
    void edit(const QString& name, const QString& text, int occurrence = 0) {
        for (int i = 0; i < oi->OI->topLevelItemCount(); ++i) {
            if (oi->OI->GetPropertyName(i) != name || occurrence-- > 0) continue;
            oi->OI->SetPropertyValue(i, text);
            oi->OIEdited(oi->OI, i);
            return;
        }
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    ToiForm* oi = nullptr;
    TDesignForm* designer = nullptr;
    TScrollBox* box = nullptr;
    ScopedMessageBoxes boxes;
};

class InspectedForm : public ::testing::Test, public DesignedWithInspector {
protected:
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
};
