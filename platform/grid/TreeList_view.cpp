// The tree list as a widget: hit test, editing, keys, mouse, drag and drop,
// and the text export.
#include <QDrag>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

#include "platform/core/Exception.h"
#include "platform/core/Win1251.h"
#include "platform/grid/TreeList.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/KeyHandler.h"

namespace {
// The drag carries no data under this type. Receivers find the nodes through event->source().
const char* const kNodeDragMime = "application/x-journaladmin-treelist-nodes";
}

// Hit test -------------------------------------------------------------------

TdxTreeListNode* TdxTreeList::GetNodeAt(int x, int y) const {
    Q_UNUSED(x);  // a row is found by its height alone, wherever x lies
    const QHeaderView* h = header();
    // Scans the visual sections for the first visible one that is at least partly on screen, then
    // hit-tests at its left edge, clamped to 0. A section at -50 that is 40 wide is skipped.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical)) continue;
        const int left = h->sectionViewportPosition(logical);
        if (left + h->sectionSize(logical) <= 0) continue;
        return NodeFromIndex(indexAt(QPoint(std::max(left, 0), y)));
    }
    return nullptr;
}

TdxTreeListHitTest TdxTreeList::GetHitTestInfoAt(int x, int y) const {
    TdxTreeListNode* node = GetNodeAt(x, y);
    if (!node) return htNowhere;
    const QHeaderView* h = header();
    const int column = h->logicalIndexAt(x);
    // A negative index means x is past the last section.
    if (column < 0) return htRight;
    const int treeColumn = TreeColumn();
    if (column != treeColumn) return htLabel;

    const QModelIndex index = IndexOfNode(node, treeColumn);
    const QRect cell = visualRect(index);  // the cell without its indent
    if (x < cell.left()) {
        // Only nodes with children get a button, and top-level ones only when the root is
        // decorated. The button zone is one indentation wide, left of the cell. With cell.left 60
        // and indentation 20, x 40..59 gives htButton and x below 40 gives htIndent.
        const bool hasButton = node->HasChildren() && (rootIsDecorated() || node->Level() > 0);
        return hasButton && x >= cell.left() - indentation() ? htButton : htIndent;
    }

    // Lay the cell out as the item delegate paints it.
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = cell;
    opt.index = index;
    opt.text = CellText(node, treeColumn);
    opt.features |= QStyleOptionViewItem::HasDisplay;
    const QPixmap deco = node->decoration();
    if (!deco.isNull()) {
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.decorationSize = deco.size();
        opt.icon = QIcon(deco);
    }
    const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
    if (!deco.isNull() && x < textRect.left()) {
        const QRect decoRect = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, this);
        // The state image is taken as drawn at the left of the decoration area; a click within its
        // width counts as the state icon.
        const QPixmap state = stateImages_ ? stateImages_->Get(node->StateIndex()) : QPixmap();
        if (!state.isNull() && x < decoRect.left() + state.width()) return htStateIcon;
        return htIcon;
    }
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The label ends at the text width plus the focus margins on both sides; anything further
    // right is htRight.
    const int textRight = textRect.left() + opt.fontMetrics.horizontalAdvance(opt.text) + 2 * margin;
    return x < textRight ? htLabel : htRight;
}

// Editing --------------------------------------------------------------------

void TdxTreeList::SetEditing(bool on) {
    editing_ = on;
    // Without an immediate editor, editing starts by clicking a selected cell, by the edit key or
    // by typing.
    if (!on)
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    else if (immediateEditor_)
        setEditTriggers(QAbstractItemView::AllEditTriggers);
    else
        setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
}

void TdxTreeList::SetImmediateEditor(bool on) {
    immediateEditor_ = on;
    // Reapplies the triggers with the current editing flag.
    SetEditing(editing_);
}

void TdxTreeList::SetAutoWidth(bool on) {
    header()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void TdxTreeList::ShowEditor() {
    // AllEditTriggers marks an explicit request, which edit() accepts only while editing is on.
    if (editing_ && currentIndex().isValid()) edit(currentIndex(), AllEditTriggers, nullptr);
}

// Qt asks this from its own event handlers (a click, a key, the delayed
// edit's timer), and it runs the OnEditing handler: guarded.
bool TdxTreeList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    return RunGuarded(false, [&] {
        if (!editing_ && trigger == AllEditTriggers) return false;
        // A click on a selected cell only arms a delayed edit that comes back
        // here as AllEditTriggers; ask once, when the editor is about to open.
        bool opens = editing_ && index.isValid() && state() != EditingState && trigger != SelectedClicked &&
                     (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
                     (model()->flags(index) & Qt::ItemIsEditable);
        // Only keys that produce text open the editor, so arrows and modifiers keep navigating.
        if (opens && trigger == AnyKeyPressed) {
            auto* key = static_cast<QKeyEvent*>(event);
            opens = key && !key->text().isEmpty();
        }
        if (opens) {
            TdxTreeListColumn* column = Columns(index.column());
            // Only the cell's own column is checked here; the delegate also checks the reference
            // column.
            if (!column || column->ReadOnly) return false;
            bool allow = true;
            // The handler can veto the editor by clearing allow.
            if (OnEditing) OnEditing(this, NodeFromIndex(index), allow);
            if (!allow) return false;
        }
        // Triggers that do not open still go to the base class, which arms the delayed edit for
        // SelectedClicked.
        return QTreeWidget::edit(index, trigger, event);
    });
}

void TdxTreeList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    RunGuarded([&] {
        QTreeWidget::currentChanged(current, previous);
        TdxTreeListNode* oldNode = NodeFromIndex(previous);
        TdxTreeListNode* newNode = NodeFromIndex(current);
        // A change of row reports only OnChangeNode, even if the column changed too.
        // OnChangeColumn fires only within the same row.
        if (oldNode != newNode) {
            if (OnChangeNode) OnChangeNode(this, oldNode, newNode);
        } else if (newNode && current.column() != previous.column()) {
            if (OnChangeColumn) OnChangeColumn(this, newNode, Columns(current.column()));
        }
    });
}

void TdxTreeList::NotifyEditChange() {
    if (OnEditChange) OnEditChange(this);
}

void TdxTreeList::NotifyEdited(TdxTreeListNode* node) {
    if (OnEdited) OnEdited(this, node);
}

// Keys and mouse -------------------------------------------------------------

void TdxTreeList::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        // Default key handling runs only when PassKeyToHandler returns true.
        if (PassKeyToHandler(this, OnKeyDown, event)) QTreeWidget::keyPressEvent(event);
    });
}

void TdxTreeList::keyReleaseEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (PassKeyToHandler(this, OnKeyUp, event)) QTreeWidget::keyReleaseEvent(event);
    });
}

void TdxTreeList::mouseReleaseEvent(QMouseEvent* event) {
    RunGuarded([&] {
        QTreeWidget::mouseReleaseEvent(event);
        const QPoint p = event->position().toPoint();
        if (OnMouseUp) OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
        // OnClick follows OnMouseUp, and only for the left button.
        if (event->button() == Qt::LeftButton && OnClick) OnClick(this);
    });
}

void TdxTreeList::mouseDoubleClickEvent(QMouseEvent* event) {
    RunGuarded([&] {
        QTreeWidget::mouseDoubleClickEvent(event);
        if (OnDblClick) OnDblClick(this);
    });
}

// Drag and drop ----------------------------------------------------------------

void TdxTreeList::SetDragAutomatic(bool on) {
    setDragEnabled(on);
    // When automatic drag is off, the list still takes drops.
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
    viewport()->setAcceptDrops(true);
}

void TdxTreeList::startDrag(Qt::DropActions) {
    RunGuarded([&] {
        if (!FocusedNode() && SelectionCount() == 0) return;
        if (OnStartDrag) OnStartDrag(this);
        auto* mime = new QMimeData;
        mime->setData(kNodeDragMime, QByteArray());
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // Move is the default action. OnEndDrag learns whether any target took the drop.
        const Qt::DropAction done = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        if (OnEndDrag) OnEndDrag(this, done != Qt::IgnoreAction);
    });
}

bool TdxTreeList::acceptDrag(QDropEvent* event) {
    bool accept = true;
    const QPoint p = event->position().toPoint();
    // With no OnDragOver handler every drop is refused. The handler may also refuse one by
    // clearing accept.
    if (!OnDragOver)
        accept = false;
    else
        OnDragOver(this, event->source(), p.x(), p.y(), accept);
    if (accept) {
        // An accepted drop is always treated as a move, whatever action was proposed.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    return accept;
}

void TdxTreeList::dragEnterEvent(QDragEnterEvent* event) {
    RunGuarded([&] {
        // Always take the enter so that moves are reported; each move decides.
        event->acceptProposedAction();
        acceptDrag(event);
        if (!event->isAccepted()) event->accept();
    });
}

void TdxTreeList::dragMoveEvent(QDragMoveEvent* event) {
    RunGuarded([&] {
        acceptDrag(event);
    });
}

void TdxTreeList::dropEvent(QDropEvent* event) {
    RunGuarded([&] {
        // OnDragDrop runs only when the same acceptance check passes at the drop point.
        if (!acceptDrag(event)) return;
        const QPoint p = event->position().toPoint();
        if (OnDragDrop) OnDragDrop(this, event->source(), p.x(), p.y());
        event->setDropAction(Qt::MoveAction);
        event->accept();
    });
}

// Text export ----------------------------------------------------------------

QString TdxTreeList::CellText(const TdxTreeListNode* node, int index) const {
    const QVariant value = node->Values(index);
    // Image columns show the Items entry at the stored position. A null or out-of-range value
    // gives an empty cell.
    if (auto* column = Columns(index); column && column->Kind == TdxColumnKind::Image) {
        if (value.isNull()) return {};
        const int i = value.toInt();
        return i >= 0 && i < column->Items.size() ? column->Items.at(i) : QString();
    }
    return value.toString();
}

QByteArray TdxTreeList::ExportText() const {
    std::vector<int> shown;
    // Columns go out in display order, and hidden ones are skipped.
    for (int v = 0; v < header()->count(); ++v) {
        const int logical = header()->logicalIndex(v);
        if (logical >= 0 && logical < ColumnCount() && !isColumnHidden(logical)) shown.push_back(logical);
    }
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    QStringList cells;
    for (int c : shown) cells << Columns(c)->Caption();
    // The caption line is followed by a blank line. The rows follow in depth-first tree order,
    // tab-separated with CRLF endings, and the text is encoded by cp1251::fromUnicode.
    text += cells.join(QLatin1Char('\t')) + crlf + crlf;
    for (auto* n = FirstNode(); n; n = n->GetNext()) {
        cells.clear();
        for (int c : shown) cells << CellText(n, c);
        text += cells.join(QLatin1Char('\t')) + crlf;
    }
    return cp1251::fromUnicode(text);
}

void TdxTreeList::SaveToTextFile(const QString& fileName) const {
    QFile file(fileName);
    // The file is opened with truncation, so a failed write can leave it short. Both failures
    // throw Exception with the system's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = ExportText();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}
