#pragma once
// The compression component: packs a stream or a file into the container
// ("!HZL" + size + LZHUF bits, or "WRZL" + size + LZRW1/KH blocks) and back.
// It holds no widgets; a panel (signature/LZRW1Panel) shows its caption.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/core/Exception.h"

class QIODevice;
class TLZH;
class TLZR;

class ELzrw1Exception : public Exception {
public:
    using Exception::Exception;
};

enum class TCompressMode { Good, Fast, Auto };

class Tlzrw1 : public TComponent {
public:
    // Containers announcing more than this are refused, and so are inputs
    // larger than it: a reader must never allocate or write without limit.
    static constexpr int64_t MaxUncompressedSize = 64 * 1024 * 1024;

    explicit Tlzrw1(TComponent* owner = nullptr);
    ~Tlzrw1() override;
    QString ClassName() const override { return QStringLiteral("Tlzrw1"); }

    bool UseStream() const { return useStream_; }
    void SetUseStream(bool v) { useStream_ = v; }
    const QString& InputFile() const { return inputFile_; }
    void SetInputFile(const QString& v) { inputFile_ = v; }
    const QString& OutputFile() const { return outputFile_; }
    void SetOutputFile(const QString& v) { outputFile_ = v; }
    TCompressMode CompressMode() const { return compressMode_; }
    void SetCompressMode(TCompressMode v) { compressMode_ = v; }
    int Threshold() const { return threshold_; }
    void SetThreshold(int v) { threshold_ = v; }
    // Not owned; used in stream mode.
    QIODevice* InputStream() const { return inputStream_; }
    void SetInputStream(QIODevice* v) { inputStream_ = v; }
    QIODevice* OutputStream() const { return outputStream_; }
    void SetOutputStream(QIODevice* v) { outputStream_ = v; }

    // The panel's Visible and Caption: progress is shown only while visible.
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& text);
    // Loading from a form resource finished: the caption is empty at run time
    // and names the component at design time.
    void Loaded() override;

    // Hooks of a showing panel: repaint at once after a caption change, and
    // let the application handle pending window messages.
    std::function<void()> OnRepaint;
    std::function<void()> OnProcessMessages;

    // Each returns the number of bytes written to the output; every failure
    // raises (ELzrw1Exception or the coders' exceptions).
    int Compress();
    int Decompress();
    TCompressMode Advise();

private:
    struct Job;
    void progress(const char* coder, const Job& job);
    void processMessages();

    bool useStream_ = false;
    QString inputFile_, outputFile_;
    TCompressMode compressMode_ = TCompressMode::Good;
    int threshold_ = 40;
    QIODevice* inputStream_ = nullptr;
    QIODevice* outputStream_ = nullptr;
    bool visible_ = true;
    QString caption_;
    std::unique_ptr<TLZH> lzh_;
    std::unique_ptr<TLZR> lzr_;
};
