#pragma once
// The simple inspector's Russian property rows: the fillers that show the
// rows of the designed form, of its controls and of a grid's columns and
// summary items, the appliers that write an edited row back, and the
// operations that keep the inspector's component list in step with the
// designer. Rows are told apart by their display name only.
#include <QString>

class TComponent;
class TPersistent;
class TControl;
class TUForm;
class TImage;
class TPanel;
class TBevel;
class TPicButton;
class TdxDBGraphicEdit;
class TdxDBPickEdit;
class TdxDBLookupEdit;
class TEQRefCombo;
class TdxDBGrid;
class TdxDBTreeListColumn;
class TdxDBGridSummaryItem;
class TStringList;

// The row names; a row's number is its position (GetCommaItem). Row 6 has
// two blanks; rows 19 and 24, and 29 and 55, are the same text.
inline const QString PropNames = QStringLiteral(
    "Надпись,Выравнивание,Окантовка,Плоский,Растягивать,Поле БД,Поле  БД,Поле изображения,Цвет кнопок,"
    "Цвет фона,Цвет столбца,Цвет шапки,Шрифт,Шрифт шапки,Шрифт столбца,Столбцы,Элементы списка,Рисунок,"
    "Шапка,Ширина столбца,Внешняя рамка,Внутренняя рамка,Ширина рамок,Между рамками,Ширина столбца,Фигура,"
    "АвтоФильтр,Группировки,Цвет панели групп,Итоги,Кол-во строк заголовка,Номер секции,Заголовок секции,"
    "Секции,Показывать секции,Тип итогов,Формат итогов,Итоговое поле,Номер строки секции,Запретить фильтр,"
    "Тип столбца,С уровня,До уровня,Цвет рамок редакторов,Стиль редакторов,Стиль кнопок редакторов,"
    "Подсветка активных,Тень,Область просмотра,Поле области просмотра,Группа итогов,Элемент итогов,Столбец,"
    "Строк в области просмотра,Шрифт области просмотра,Итоги");

// The Russian words of the simple inspector, as comma lists: an
// enumeration's value is the word at its ordinal.
inline const QString AlignNames = QStringLiteral("Нет,Вверх,Вниз,Влево,Вправо,Все свободное");
inline const QString PanelBevelNames = QStringLiteral("Нет,Вдавлена,Выступает,Нет");
inline const QString BevelShapeNames =
    QStringLiteral("Прямоугольник,Рамка,Линия сверху,Линия снизу,Линия слева,Линия справа,Нет");
inline const QString SummaryTypeNames = QStringLiteral("Нет,Сумма,Min,Max,Количество,Среднее");
inline const QString ColumnTypeNames = QStringLiteral("По умолчанию,Дата,Время,Оборудование");
inline const QString BorderStyleNames = QStringLiteral("Нет рамки,Тонкая линия,Толстая линия,Плоский,3D");
inline const QString ButtonStyleNames = QStringLiteral("По умолчанию,3D,Плоский,Простой,СуперПлоский");
inline const QString CommonValues = QStringLiteral(
    "Да,Нет,Вдавлена,Выступает,Прямоугольник,Рамка,Линия слева,Линия справа,Выпуклый,Вогнутый,"
    "Черные,Цветные,Вверх,Вниз,Вправо,Влево,Все свободное");

// The two refusals of an applied value ("Внимание", error icon).
inline const QString kBadPropertyValue = QStringLiteral("Некорректное значение свойства");
inline const QString kInvalidPropertyValue = QStringLiteral("Недопустимое значение свойства");

// --- rows -------------------------------------------------------------------------------------

// Sets Modified; with no control (or the designed form) shows the form's
// rows, otherwise the control's rows by class. Allow is left unchanged.
// A failure while gathering rows is swallowed and leaves the grid as it was.
void ShowControlProperties(TComponent* Control, bool& Allow, bool& Modified);
// Shows the designed form's seven rows; the form becomes FSelected.
void ShowFormProperties(TUForm* Form);

void AddAlignProperty(TControl* Control);
void AddFontProperty(TControl* Control);
void AddColorProperty(TControl* Control);
void AddCaptionProperty(TControl* Control);
void AddDataFieldProperty(TControl* Control);
void AddImageProperties(TImage* Image);
void AddPanelProperties(TPanel* Panel);
void AddBevelProperties(TBevel* Bevel);
void AddFlatProperty(TPicButton* Button);
void AddPicFieldProperty(TdxDBGraphicEdit* PicField);
void AddItemsProperty(TdxDBPickEdit* Edit);
void AddLookupFieldProperty(TdxDBLookupEdit* Edit);
void AddEQRefProperties(TEQRefCombo* Combo);
void AddGridProperties(TdxDBGrid* Grid);

// Selects (removes) the first entry of the inspector's component list
// whose object has the component's Name; nothing when none has.
void SelectInComponentList(TComponent* Component);
void RemoveFromComponentList(TComponent* Component);

// The registry of picture controls: names with the TdxDBGraphicEdit
// controls (the palette's picture editor, which a picture button's PicField
// names). Made by the first collection.
extern TStringList* DBImageList;
// Refills the registry and the value list "DBImage" with the picture
// controls below Parent.
void CollectDBImages(TControl* Parent);
// The picture control registered under Name that is still on the designed
// form, or null.
TdxDBGraphicEdit* FindDBImage(const QString& Name);

// --- appliers ---------------------------------------------------------------------------------

// Writes the edited row back to the designer's one inspected object (a
// summary item, a column, a band, or the selected control or form), after
// testing the object's class; nothing when nothing is inspected.
void ApplyProperty(int Row);
// What applying the row changes, for its undo step: the inspected object,
// or a column's grid for the column type row, which replaces the column.
TPersistent* ApplyTarget(TPersistent* Inspected, int Row);
void ApplyFormProperty(TUForm* Form, int Row);
void ApplyPanelProperty(TPanel* Panel, int Row);
void ApplyGridProperty(TdxDBGrid* Grid, int Row);
// Caption of a TLabel (not a TDBText), TPanel, TGroupBox or form.
void SetControlCaption(TControl* Control, const QString& Text);
// Closes the journal query and sets the data-aware control's DataField.
void ApplyDataField(TControl* Control, int Row);

// --- grid columns and summary items -----------------------------------------------------------

void ShowColumnProperties(TdxDBTreeListColumn* Column);
// Adds the item's four rows (the caller clears and shows).
void ShowSummaryItemProperties(TdxDBGridSummaryItem* Item);
void ApplyColumnProperty(int Row);
void ApplySummaryItemProperty(int Row);
// Fills the grid columns editor for the grid and shows it on the page.
void ShowGridEditor(TdxDBGrid* Grid, int Page);
