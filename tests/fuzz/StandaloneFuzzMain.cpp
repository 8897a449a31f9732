// Drives a fuzz target without libFuzzer: every file of the corpus folder,
// then a fixed number of deterministic mutations of them.
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

// Defined by the fuzz target linked with this driver; each call gets one input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional, as with libFuzzer: a target that needs set-up defines it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    // An undefined weak symbol has a null address, so initialization runs only when the target
    // defines it.
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    // The empty input always runs and can be mutated, so mutation has a source even without a
    // corpus folder.
    std::vector<QByteArray> inputs{QByteArray()};
    if (argc > 1) {
        QDir dir(QString::fromLocal8Bit(argv[1]));
        // Sorted by name, so the input order, and with the fixed seed each mutation, is the same
        // on every run.
        for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(f));
            if (file.open(QIODevice::ReadOnly)) inputs.push_back(file.readAll());
        }
    }
    for (const QByteArray& in : inputs)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(in.constData()), size_t(in.size()));
    std::mt19937 rng(12345);
    for (int i = 0; i < 20000; ++i) {
        QByteArray in = inputs[rng() % inputs.size()];
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const int kind = int(rng() % 4);
            // Insertion is forced on empty input, because the other kinds take a modulo of the
            // size.
            if (kind == 0 || in.isEmpty()) in.insert(in.isEmpty() ? 0 : qsizetype(rng() % in.size()), char(rng()));
            else if (kind == 1) in[qsizetype(rng() % in.size())] = char(rng());
            else if (kind == 2) in.remove(qsizetype(rng() % in.size()), 1 + qsizetype(rng() % 16));
            else in.truncate(qsizetype(rng() % (in.size() + 1)));
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(in.constData()), size_t(in.size()));
    }
    // The count excludes corpus files that failed to open.
    std::printf("fuzz inputs run: %zu + 20000\n", inputs.size());
    return 0;
}
