/*
 * Runs the class library's save dialog on a QFileDialog and converts its "Description|mask" filter
 * to Qt's form. When ExecuteHook is set, it replaces the whole dialog and supplies the result.
 * FilterIndex is 1-based both going in and coming out. ChangeFileExt swaps only the final
 * extension of the file name.
 */
#include "platform/ui/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

std::function<bool(TSaveDialog&)> TSaveDialog::ExecuteHook;

QStringList TSaveDialog::QtFilters() const {
    const QStringList parts = Filter.split(u'|');
    QStringList out;
    // Parts are taken in pairs, and a trailing description without masks is dropped. For example,
    // "Forms|*.frf;*.txt" becomes "Forms (*.frf *.txt)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString masks = parts[i + 1].trimmed().replace(u';', u' ');
        // The description usually names its masks already.
        out << (description.contains(u'(') ? description : QStringLiteral("%1 (%2)").arg(description, masks));
    }
    return out;
}

bool TSaveDialog::Execute(QWidget* parent) {
    if (ExecuteHook) return ExecuteHook(*this);
    const QStringList filters = QtFilters();
    QFileDialog dlg(parent, Title);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(filters);
    // An index outside 1..count selects no filter, leaving Qt's default.
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) dlg.selectNameFilter(filters[FilterIndex - 1]);
    if (!FileName.isEmpty()) dlg.selectFile(FileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    FileName = dlg.selectedFiles().constFirst();
    // indexOf gives -1 when the chosen filter is not in the list, which would make 0, so the value
    // is clamped to 1.
    FilterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    if (FilterIndex < 1) FilterIndex = 1;
    return true;
}

QString ChangeFileExt(const QString& fileName, const QString& ext) {
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // Only the last component's extension; a dot in a folder name is no extension.
    if (suffix.isEmpty() || info.fileName() == u'.' + suffix) return fileName + ext;
    return fileName.left(fileName.size() - suffix.size() - 1) + ext;
}
