#pragma once
// The text a window shows for an error. The class library's errors keep
// their English texts (streams, tests and callers rely on them); where one
// carries what failed (a name taken or not allowed, a damaged line, an
// unknown class, bytes that are no component stream) the user reads it in
// Russian. Every other error shows its own text.
#include <QString>
#include <exception>

QString UserErrorText(const std::exception& e);
