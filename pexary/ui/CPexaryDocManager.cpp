/*
 * Asks for file names with Qt's file dialog; a cancelled or empty choice returns false and leaves
 * fileName untouched.
 */
#include "ui/CPexaryDocManager.h"

#include "res/Strings.h"

#include <QCoreApplication>
#include <QFileDialog>

bool CPexaryDocManager::DoPromptFileName(QString& fileName, bool openFileDialog, QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(openFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromUtf8(kBmpFilter));
    dialog.setDirectory(QCoreApplication::applicationDirPath());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog is still checked for an empty selection, since front() needs an element
    // and callers take true to mean a usable name.
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return false;
    fileName = chosen.front();
    return true;
}

bool CPexaryDocManager::PromptConfigFileName(QString& fileName, QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setSidebarUrls({});
    // Given a full path, selectFile also moves the dialog to that file's folder, so no
    // setDirectory is needed.
    dialog.selectFile(QCoreApplication::applicationFilePath());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return false;
    fileName = chosen.front();
    return true;
}
