#pragma once
// The simple inspector's row fillers and the operations that keep the
// inspector's component list in step with the designer.
class TComponent;
class TControl;
class TUForm;

// Sets Modified; with no control shows the designed form's rows, otherwise
// the control's rows. Allow is left unchanged.
void ShowControlProperties(TComponent* Control, bool& Allow, bool& Modified);
// Shows the designed form's rows.
void ShowFormProperties(TUForm* Form);
// Selects (removes) the first entry of the inspector's component list
// whose object has the component's Name; nothing when none has.
void SelectInComponentList(TComponent* Component);
void RemoveFromComponentList(TComponent* Component);
