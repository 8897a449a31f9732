// The simple inspector grid: rows with their editors, value lists, the
// edited and dialog-button notifications.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "forms/magOI.h"

namespace {
struct Grid {
    Grid() {
        for (const char* n : {"Align", "Fields", "Boolean"}) oi.FValueLists->AddValueList(QString::fromLatin1(n));
        oi.FValueLists->GetPickColumn(2)->Items = {QStringLiteral("Да"), QStringLiteral("Нет")};
    }
    QWidget* editor(int row) {
        return oi.itemDelegateForColumn(TMagOI::FValueColumn)
            ->createEditor(oi.viewport(), QStyleOptionViewItem(), oi.model()->index(row, TMagOI::FValueColumn));
    }
    TMagOI oi;
};
}  // namespace

TEST(MagOI, EditorOfEachRowKind) {
    Grid g;
    g.oi.AddProperty(QStringLiteral("Надпись"), QStringLiteral("abc"), ekText, 2);  // the list is ignored
    g.oi.AddProperty(QStringLiteral("Плоский"), QStringLiteral("Да"), ekList, 2);
    g.oi.AddProperty(QStringLiteral("Без списка"), QStringLiteral("x"), ekList, -1);
    g.oi.AddProperty(QStringLiteral("Шрифт"), QStringLiteral("Arial"), ekDialog, -1);
    g.oi.AddProperty(QStringLiteral("Странный"), 5, TOIEditKind(7), -1);
    g.oi.ShowProperties();

    EXPECT_EQ(g.oi.ValueColumnGetReferenceColumn(0), g.oi.FTextColumn);
    EXPECT_EQ(g.oi.ValueColumnGetReferenceColumn(1), g.oi.FValueLists->GetPickColumn(2));
    EXPECT_EQ(g.oi.ValueColumnGetReferenceColumn(2), nullptr);
    EXPECT_EQ(g.oi.ValueColumnGetReferenceColumn(3), g.oi.FButtonColumn);
    EXPECT_EQ(g.oi.ValueColumnGetReferenceColumn(4), nullptr);
    EXPECT_EQ(g.oi.ValueColumnGetReferenceColumn(5), nullptr);  // no such row

    // What opens in the value cell: a text editor, the list's words, a button.
    std::unique_ptr<QWidget> text(g.editor(0)), list(g.editor(1)), own(g.editor(2)), dialog(g.editor(3));
    EXPECT_NE(qobject_cast<QLineEdit*>(text.get()), nullptr);
    auto* combo = qobject_cast<QComboBox*>(list.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Нет"));
    EXPECT_NE(qobject_cast<QLineEdit*>(own.get()), nullptr);
    EXPECT_NE(dialog->findChild<QToolButton*>(), nullptr);
    // The name column is never edited.
    EXPECT_EQ(g.oi.itemDelegateForColumn(TMagOI::FNameColumn)
                  ->createEditor(g.oi.viewport(), QStyleOptionViewItem(), g.oi.model()->index(0, 0)),
              nullptr);
}

TEST(MagOI, RowsShownAsAddedAndReplacedWhole) {
    Grid g;
    g.oi.AddProperty(QStringLiteral("Итоги"), QStringLiteral("[Итоги]"), ekDialog, -1);
    g.oi.AddProperty(QStringLiteral("Итоги"), QStringLiteral("Да"), ekList, 2);
    EXPECT_EQ(g.oi.topLevelItemCount(), 0);  // nothing until shown
    g.oi.ShowProperties();
    ASSERT_EQ(g.oi.topLevelItemCount(), 2);
    EXPECT_EQ(g.oi.GetPropertyName(0), QStringLiteral("Итоги"));
    EXPECT_EQ(g.oi.GetPropertyName(1), QStringLiteral("Итоги"));
    EXPECT_EQ(g.oi.GetPropertyValue(0).toString(), QStringLiteral("[Итоги]"));
    g.oi.SetPropertyValue(1, QStringLiteral("Нет"));
    EXPECT_EQ(g.oi.GetPropertyValue(1).toString(), QStringLiteral("Нет"));
    EXPECT_EQ(g.oi.GetPropertyName(9), QString());

    g.oi.setCurrentItem(g.oi.topLevelItem(1));
    EXPECT_EQ(g.oi.FFocusedIndex, 1);
    g.oi.FActiveProps->Clear();
    g.oi.ShowProperties();
    EXPECT_EQ(g.oi.topLevelItemCount(), 0);
    EXPECT_EQ(g.oi.FFocusedIndex, 1);  // the last focused row is kept
}

TEST(MagOI, EditedAndButtonNotificationsCarryTheRow) {
    Grid g;
    g.oi.AddProperty(QStringLiteral("Надпись"), QStringLiteral("abc"), ekText, -1);
    g.oi.AddProperty(QStringLiteral("Плоский"), QStringLiteral("Да"), ekList, 2);
    g.oi.AddProperty(QStringLiteral("Шрифт"), QStringLiteral("Arial"), ekDialog, -1);
    g.oi.ShowProperties();
    QList<int> edited, pressed;
    g.oi.OnEdited = [&](TMagOI*, int row) { edited << row; };
    g.oi.OnDlgButtonClick = [&](TMagOI*, int row) { pressed << row; };
    auto* delegate = g.oi.itemDelegateForColumn(TMagOI::FValueColumn);

    std::unique_ptr<QWidget> text(g.editor(0));
    qobject_cast<QLineEdit*>(text.get())->setText(QStringLiteral("abc"));
    delegate->setModelData(text.get(), g.oi.model(), g.oi.model()->index(0, 1));
    EXPECT_TRUE(edited.isEmpty());  // the same text is no edit
    qobject_cast<QLineEdit*>(text.get())->setText(QStringLiteral("Новая"));
    delegate->setModelData(text.get(), g.oi.model(), g.oi.model()->index(0, 1));
    EXPECT_EQ(edited, QList<int>{0});
    EXPECT_EQ(g.oi.GetPropertyValue(0).toString(), QStringLiteral("Новая"));

    std::unique_ptr<QWidget> list(g.editor(1));
    auto* combo = qobject_cast<QComboBox*>(list.get());
    combo->setCurrentIndex(1);
    delegate->setModelData(combo, g.oi.model(), g.oi.model()->index(1, 1));
    EXPECT_EQ(edited, (QList<int>{0, 1}));
    EXPECT_EQ(g.oi.GetPropertyValue(1).toString(), QStringLiteral("Нет"));
    // A pick row takes typed text too, also none at all; the list stays.
    for (const QString& typed : {QStringLiteral("NOTE"), QString()}) {
        std::unique_ptr<QWidget> typing(g.editor(1));
        auto* box = qobject_cast<QComboBox*>(typing.get());
        delegate->setEditorData(box, g.oi.model()->index(1, 1));
        EXPECT_EQ(box->currentText(), g.oi.GetPropertyValue(1).toString());
        box->setEditText(typed);
        delegate->setModelData(box, g.oi.model(), g.oi.model()->index(1, 1));
        EXPECT_EQ(g.oi.GetPropertyValue(1).toString(), typed);
        EXPECT_EQ(box->count(), 2);
    }
    EXPECT_EQ(edited, (QList<int>{0, 1, 1, 1}));

    std::unique_ptr<QWidget> dialog(g.editor(2));
    dialog->findChild<QToolButton*>()->click();
    EXPECT_EQ(pressed, QList<int>{2});
    EXPECT_EQ(edited.size(), 4);  // the button itself edits nothing
}

TEST(MagOI, DeletingAValueListShiftsTheOthers) {
    Grid g;
    TOIColumn* boolean = g.oi.FValueLists->GetPickColumn(2);
    g.oi.FValueLists->Delete(1);
    ASSERT_EQ(g.oi.FValueLists->Count(), 2);
    EXPECT_EQ(g.oi.FValueLists->Strings(1), QStringLiteral("Boolean"));
    EXPECT_EQ(g.oi.FValueLists->GetPickColumn(1), boolean);
    EXPECT_EQ(g.oi.FValueLists->GetPickColumn(2), nullptr);
    g.oi.FValueLists->Delete(5);  // nothing there
    EXPECT_EQ(g.oi.FValueLists->Count(), 2);
}

// Shown rows that drop a list down outlive the list: they keep their values
// and open the value column's own editor, never the released column.
TEST(MagOI, RowsOfADeletedValueListFallBackToThePlainEditor) {
    Grid g;
    g.oi.AddProperty(QStringLiteral("Поле БД"), QStringLiteral("NUM"), ekList, 1);
    g.oi.AddProperty(QStringLiteral("Плоский"), QStringLiteral("Да"), ekList, 2);
    g.oi.ShowProperties();
    g.oi.FValueLists->Delete(1);

    EXPECT_EQ(g.oi.ValueColumnGetReferenceColumn(0), nullptr);
    EXPECT_EQ(g.oi.ValueColumnGetReferenceColumn(1), g.oi.FValueLists->GetPickColumn(1));
    std::unique_ptr<QWidget> gone(g.editor(0)), kept(g.editor(1));
    EXPECT_NE(qobject_cast<QLineEdit*>(gone.get()), nullptr);
    auto* combo = qobject_cast<QComboBox*>(kept.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(g.oi.GetPropertyValue(0).toString(), QStringLiteral("NUM"));

    // The last list goes while its row is shown too.
    g.oi.FValueLists->Delete(1);
    std::unique_ptr<QWidget> plain(g.editor(1));
    EXPECT_NE(qobject_cast<QLineEdit*>(plain.get()), nullptr);
}

TEST(MagOI, ValueCellsWhiteAndTheFocusedOneReadable) {
    Grid g;
    g.oi.resize(300, 200);
    g.oi.AddProperty(QStringLiteral("Надпись"), QStringLiteral("Заголовок"), ekText, -1);
    g.oi.AddProperty(QStringLiteral("Шрифт"), QStringLiteral("Arial"), ekDialog, -1);
    g.oi.ShowProperties();
    g.oi.show();
    g.oi.setCurrentItem(g.oi.topLevelItem(1), TMagOI::FNameColumn);
    g.oi.topLevelItem(1)->setSelected(false);
    g.oi.topLevelItem(0)->setSelected(true);
    auto cell = [&g](int row) {
        return g.oi.viewport()->grab(g.oi.visualRect(g.oi.model()->index(row, TMagOI::FValueColumn))).toImage();
    };
    // An unselected value cell is white beyond its text.
    const QImage plain = cell(1);
    EXPECT_EQ(QColor(plain.pixel(plain.width() - 4, plain.height() / 2)), QColor(Qt::white));
    // The selected one shows its text over its highlight: more than two colours.
    const QImage selected = cell(0);
    QSet<QRgb> colours;
    for (int y = 1; y < selected.height() - 1; ++y)
        for (int x = 1; x < selected.width() - 1; ++x) colours.insert(selected.pixel(x, y));
    EXPECT_GT(colours.size(), 4);
    EXPECT_NE(QColor(selected.pixel(selected.width() - 4, selected.height() / 2)), QColor(Qt::white));
}
