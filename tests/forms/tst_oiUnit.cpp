// The property inspector window: its component list, kept in step with the
// designed form and with components that are destroyed.
#include <gtest/gtest.h>

#include <QComboBox>

#include "forms/PropsEdit.h"
#include "forms/UsUnit.h"
#include "forms/oiUnit.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/ui/StdCtrls.h"

namespace {
QStringList entries(const ToiForm& oi) {
    QStringList out;
    for (int i = 0; i < oi.ComboBox1->count(); ++i) out << oi.ComboBox1->itemText(i);
    return out;
}

struct DesignedForm {
    DesignedForm() {
        RegisterUFormVocabulary();
        form.SetName(QStringLiteral("UForm"));
        label = new TLabel(&form);
        label->SetName(QStringLiteral("Label1"));
        label->SetParent(&form);
        panel = new TPanel(&form);
        panel->SetName(QStringLiteral("Panel1"));
        panel->SetParent(&form);
    }
    TUForm form;
    TLabel* label;
    TPanel* panel;
};
}  // namespace

TEST(InspectorComponentList, FormWithOneBlankComponentsWithTwo) {
    DesignedForm d;
    ToiForm oi;
    oi.LoadForm(&d.form);
    EXPECT_EQ(entries(oi), (QStringList{"UForm: TUForm", "Label1:  TLabel", "Panel1:  TPanel"}));
    EXPECT_EQ(oi.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(oi.EntryComponent(1), d.label);

    // A control inserted by the designer is listed with one blank.
    auto* bevel = new TBevel(&d.form);
    bevel->SetName(QStringLiteral("Bevel1"));
    oi.AddComponentEntry(bevel, QStringLiteral(": "));
    EXPECT_EQ(oi.ComboBox1->itemText(3), QStringLiteral("Bevel1: TBevel"));

    // Loading again lists every component once.
    oi.LoadForm(&d.form);
    EXPECT_EQ(oi.ComboBox1->count(), 4);
}

TEST(InspectorComponentList, SelectAndRemoveFindTheEntryByName) {
    DesignedForm d;
    ToiForm oi;
    oi.LoadForm(&d.form);
    SelectInComponentList(d.panel);
    EXPECT_EQ(oi.ComboBox1->currentIndex(), 2);

    // Another component of the same name is found through its name.
    TPanel twin;
    twin.SetName(QStringLiteral("Label1"));
    SelectInComponentList(&twin);
    EXPECT_EQ(oi.ComboBox1->currentIndex(), 1);

    TPanel stranger;
    stranger.SetName(QStringLiteral("Nobody"));
    SelectInComponentList(&stranger);
    RemoveFromComponentList(&stranger);
    EXPECT_EQ(oi.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(oi.ComboBox1->count(), 3);

    RemoveFromComponentList(d.label);
    EXPECT_EQ(entries(oi), (QStringList{"UForm: TUForm", "Panel1:  TPanel"}));
}

TEST(InspectorComponentList, DestroyedComponentLeavesListAndExtendedTab) {
    DesignedForm d;
    ToiForm oi;
    oi.LoadForm(&d.form);
    oi.DreamOI->SetObject(d.label);
    delete d.label;
    EXPECT_EQ(entries(oi), (QStringList{"UForm: TUForm", "Panel1:  TPanel"}));
    EXPECT_EQ(oi.DreamOI->Object(), nullptr);
}
