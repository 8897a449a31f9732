#pragma once
// The simple inspector's row fillers and the operations that keep the
// inspector's component list in step with the designer.
#include <QString>

class TComponent;
class TControl;
class TUForm;
class TdxDBTreeListColumn;

// Sets Modified; with no control shows the designed form's rows, otherwise
// the control's rows. Allow is left unchanged.
void ShowControlProperties(TComponent* Control, bool& Allow, bool& Modified);
// Shows the designed form's rows.
void ShowFormProperties(TUForm* Form);
// Shows the rows of a grid column (the designer's FSelColumn).
void ShowColumnProperties(TdxDBTreeListColumn* Column);
// Selects (removes) the first entry of the inspector's component list
// whose object has the component's Name; nothing when none has.
void SelectInComponentList(TComponent* Component);
void RemoveFromComponentList(TComponent* Component);
// Fills the registry DBImageList and the value list "DBImage" with the
// picture controls below Parent; nothing while there is no registry.
void CollectDBImages(TControl* Parent);
// Writes the edited row back to the object it belongs to.
void ApplyProperty(int Row);

class TStringList;
// The registry of picture controls (names with the controls); nothing
// creates it yet.
extern TStringList* DBImageList;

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
