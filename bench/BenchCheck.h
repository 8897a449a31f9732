#pragma once
// How a benchmark fails: with a message and a non-zero exit, never silently.
// A check that fails throws bench::Failure; each main catches it (cleaning up
// what it made on the server), prints "bench_NAME: <message>" and returns 1.
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace bench {
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& message) { throw Failure(message); }

inline void check(bool ok, const std::string& message) {
    if (!ok) fail(message);
}

// Runs a benchmark without a server of its own: a failure prints
// "NAME: message" and answers 1 for main to return.
template <typename Body>
int guarded(const char* name, Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}
}  // namespace bench
