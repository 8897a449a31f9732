#pragma once
// The class library's binary component stream: "TPF0", then one object
// (optional filer flags, class name, component name, properties up to a
// null tag, child objects up to a null tag).
#include <QByteArray>

#include "platform/classes/StreamValue.h"

// Parses a whole stream. Every length is checked against what remains and
// nesting is bounded; a malformed stream raises EReadError, never crashes.
TStreamObject ReadObjectBinary(const QByteArray& data);
// Writes the tree with the encodings it carries.
QByteArray WriteObjectBinary(const TStreamObject& root);

// Deepest nesting of objects, lists and collections a reader accepts.
constexpr int kMaxStreamDepth = 200;
// Most objects one stream may hold: far above any form, low enough that
// creating and naming them stays quick.
constexpr int kMaxStreamObjects = 10000;
