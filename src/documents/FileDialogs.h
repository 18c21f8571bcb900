#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

// The program's file questions: which file to open, to insert or to save
// under. They remember the folder they were last told to start in.
class FileDialogs {
    Q_DECLARE_TR_FUNCTIONS(FileDialogs)

public:
    // isOpen tells whether an open document shows a path.
    explicit FileDialogs(std::function<bool(const QString &)> isOpen);

    // "Open Text File"; empty when cancelled.
    QString askOpenFileName();
    // "Save Text File" suggesting a name. Empty means: do not save (cancelled,
    // the path is open in a window, or overwriting was refused).
    QString askSaveFileName(const QString &suggestion);
    // "Insert Text File"; empty when cancelled.
    QString askInsertFileName();

    bool isOpen(const QString &path) const { return m_isOpen(path); }

    static QString fileFilter();

private:
    std::function<bool(const QString &)> m_isOpen;
    QString m_lastInitialDir;
};
