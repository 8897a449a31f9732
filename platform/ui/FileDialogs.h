#pragma once
// The class library's save dialog: a filter in its "Description|mask|..."
// form, the file name and the 1-based index of the chosen filter. Tests
// replace Execute's dialog through ExecuteHook.
#include <QString>
#include <functional>

class QWidget;

class TSaveDialog {
public:
    QString Filter;
    QString FileName;
    int FilterIndex = 1;
    QString Title;

    // Shows the dialog; true when the user confirmed a file name (FileName
    // and FilterIndex then hold the choice).
    bool Execute(QWidget* parent = nullptr);
    // The filter as the Qt file dialog wants it ("Description (*.x);;...").
    QStringList QtFilters() const;

    static std::function<bool(TSaveDialog&)> ExecuteHook;
};

// The file name with its extension replaced (ext with its dot, ".frf").
QString ChangeFileExt(const QString& fileName, const QString& ext);
