#pragma once
// Small helpers the tests of every folder use.
#include <QByteArray>
#include <QString>
#include <functional>
#include <random>

#include "platform/core/Exception.h"

// The message of the error f raises; "<no exception>" when it raises none.
inline QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

// n bytes from a seeded generator, so a failing case fails the same way
// on every run.
inline QByteArray randomBytes(std::mt19937& rng, int n) {
    QByteArray b(n, '\0');
    for (char& c : b) c = char(rng());
    return b;
}
inline QByteArray randomBytes(int n, unsigned seed) {
    std::mt19937 rng(seed);
    return randomBytes(rng, n);
}
