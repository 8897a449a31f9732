#pragma once
// Components to and from component streams, driven by the published
// property tables: values are written only where they differ from the
// declared default, references by name, sub-objects as "Font.Name",
// children nested by parent (GetChildren); reading creates each object
// through the class registry, applies the stream's values, resolves
// references at the end and calls Loaded(). Properties a class does not
// model are kept on the object (UnknownProperties) and written back.
#include <QByteArray>
#include <memory>

#include "platform/classes/StreamValue.h"

class TComponent;

TStreamObject ComponentToObject(TComponent* root);
// One component of a root (the designer's copy of a selected control): its
// properties and the children it places, references named from `root`.
TStreamObject ComponentToObject(TComponent* component, TComponent* root);
QByteArray WriteComponent(TComponent* root);          // binary, "TPF0"...
QByteArray WriteComponentText(TComponent* root);      // the text form

// A new root with no owner. Raises EReadError/EClassNotFound/EComponentError
// (nothing is left allocated) for a stream that cannot be read.
std::unique_ptr<TComponent> ReadComponent(const QByteArray& binary);
std::unique_ptr<TComponent> ReadComponentText(const QByteArray& text);
std::unique_ptr<TComponent> ReadComponentObject(const TStreamObject& root);
// Reads the root's properties and children into an existing instance.
void ReadComponentInto(const TStreamObject& root, TComponent* instance);
// Reads one object as a new component owned by `owner` and placed on
// `parent` (the designer's paste); references resolve against `owner`.
TComponent* ReadChildComponent(const TStreamObject& object, TComponent* owner, TComponent* parent);

// Applies stream properties to an existing component (the designer's undo
// of a property edit): the instance's kept unknown properties are replaced
// by those of the list, references resolve against `root`, and Loaded()
// runs at the end.
void ReadComponentProperties(const std::vector<TStreamProperty>& properties, TComponent* instance,
                             TComponent* root);

// The name by which a stream refers to `component` from `root`'s stream:
// its name when root owns it, "Owner" for the root itself, "Owner.Name"
// for a component of another root.
QString ComponentReferenceName(const TComponent* component, const TComponent* root);
