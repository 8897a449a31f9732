#pragma once
// The class library's binary component stream: "TPF0", then one object
// (optional filer flags, class name, component name, properties up to a
// null tag, child objects up to a null tag).
#include <QByteArray>

#include "platform/classes/StreamValue.h"

// Parses a whole stream. Every length is checked against what remains and
// nesting is bounded; a malformed stream raises EReadError, never crashes.
TStreamObject ReadObjectBinary(const QByteArray& data);
// Writes the tree with the encodings it carries; raises EWriteError (see
// CheckWritableObject) for a tree the readers would refuse.
QByteArray WriteObjectBinary(const TStreamObject& root);

// Deepest nesting of objects, lists and collections a reader accepts.
constexpr int kMaxStreamDepth = 200;
// Most objects one stream may hold: far above any form, low enough that
// creating and naming them stays quick.
constexpr int kMaxStreamObjects = 10000;

// What is saved can be opened again: raises EWriteError, in Russian, for a
// tree that either reader (binary or text) would refuse: more objects than
// kMaxStreamObjects (counted on from `objects`, so that several roots share
// the bound), nesting deeper than kMaxStreamDepth, names that are no
// identifiers of at most 255 bytes, reserved property names, values that
// do not fit their encoding. Both writers ask before they write.
void CheckWritableObject(const TStreamObject& root, int& objects);
