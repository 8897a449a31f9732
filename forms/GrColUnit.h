#pragma once
// The grid columns editor: a tool window beside the designer that edits the
// columns, bands and summary groups of one grid of the designed form. The
// chosen entry becomes the inspector's object. It stores nothing of its
// own: what it creates belongs to the designed form.
#include <QWidget>
#include <functional>

#include "platform/classes/ComponentRef.h"

class QListWidget;
class QPushButton;
class QTabWidget;
class TFormStorage;
class TdxDBGrid;
class TdxDBTreeListColumn;
class TdxTreeListBand;
class TdxDBGridSummaryGroup;
class TdxDBGridSummaryItem;

class TGrColumns : public QWidget {
public:
    explicit TGrColumns(QWidget* parent = nullptr);
    ~TGrColumns() override;

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;  // "Столбцы", "Секции", "Группы итогов"
    QListWidget *ColumnsList, *BandsList, *SummaryList, *ItemsList;
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6;
    QPushButton *SpeedButton7, *SpeedButton8, *SpeedButton9, *SpeedButton11, *SpeedButton12;
    QPushButton *Button1, *Button2, *Button3, *Button4;
    TFormStorage* FormStorage1;

    TComponentRef<TdxDBGrid> FGrid;

    // Binds the editor to a grid, refills its lists and the inspector's
    // value lists "Columns" and "SummaryGroups", turns to the page and shows
    // itself.
    void Open(TdxDBGrid* Grid, int Page);
    // Lists the grid's columns, bands and groups again (after an undo of
    // the designer), on the page shown; empty when the grid is gone.
    void Reopen();
    // Removes every column of the grid with its entries.
    void ClearColumns(TdxDBGrid* Grid);

    // The object of an entry; null when it has none or it is gone.
    TdxDBTreeListColumn* ColumnOf(int row) const;
    TdxTreeListBand* BandOf(int row) const;
    TdxDBGridSummaryGroup* GroupOf(int row) const;
    TdxDBGridSummaryItem* ItemOf(int row) const;
    // The entry of a column gets the text; every entry of the old column
    // gets the new one (the appliers' side of a column change).
    void SetColumnText(TdxDBTreeListColumn* column, const QString& text);
    void ReplaceColumn(TdxDBTreeListColumn* old, TdxDBTreeListColumn* fresh);

    // Handlers.
    void FormClose();
    void PageControl1Change();
    void ColumnsListClick();
    void BandsListClick();
    void SummaryListClick();
    void ItemsListClick();
    void ColumnsListKeyDown(int key, Qt::KeyboardModifiers shift);
    void BandsListKeyDown(int key, Qt::KeyboardModifiers shift);
    void SummaryListKeyDown(int key, Qt::KeyboardModifiers shift);
    void SpeedButton1Click();  // add a column
    void SpeedButton2Click();  // delete the column
    void SpeedButton3Click();  // "Создать авт."
    void SpeedButton4Click();  // column down
    void SpeedButton5Click();  // column up
    void SpeedButton6Click();  // remove every column
    void SpeedButton7Click();  // add a band
    void SpeedButton8Click();  // delete the band
    void SpeedButton9Click();  // band down
    void SpeedButton11Click(); // band up
    void Button1Click();       // add a summary group
    void Button2Click();       // delete the group
    void Button3Click();       // add an item to the group
    void Button4Click();       // delete the item

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the chosen entry by one when move (from, to) moved its object.
    void moveEntry(QListWidget* list, int by, const std::function<bool(int from, int to)>& move);
    void moveColumn(int by);
    void moveBand(int by);
    void fillItems(TdxDBGridSummaryGroup* group);
    void listColumn(TdxDBTreeListColumn* column, const QString& text);
    void markModified();
    // Runs a change of the grid as one undo step of the designer: its
    // columns, bands and summary groups go back together.
    void gridStep(const std::function<void()>& change);
    void removeColumns(TdxDBGrid* Grid);
    // Inside a step that adds columns: a grid left without bands gets its
    // band 0 again, in which new columns stand; the new band or null.
    TdxTreeListBand* keepColumnsBand();
    void listBand(TdxTreeListBand* band);
    // After a band, group or item is deleted: no entry looks chosen, and the
    // extended inspector turns to the grid instead of the item that took
    // the deleted one's place in its collection.
    void forgetChoice(QListWidget* list);
    // The lists (and the inspector's component list) read the grid again
    // after a change was rolled back.
    void relist();

    // The group whose items ItemsList shows.
    TItemRef<TdxDBGridSummaryGroup> listedGroup_;
};

extern TGrColumns* GrColumns;
