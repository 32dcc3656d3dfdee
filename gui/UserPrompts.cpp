#include "gui/UserPrompts.h"

#include "gui/BatchLogDialog.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

UserPrompts*& Installed()
{
    static UserPrompts* prompts = nullptr;
    return prompts;
}

} // namespace

void UserPrompts::Critical(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void UserPrompts::Warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

bool UserPrompts::Confirm(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void UserPrompts::ShowBatchLog(QWidget* parent, const QString& title, const QString& log)
{
    auto* dialog = new BatchLogDialog(parent, title, log);
    dialog->exec();
}

QStringList UserPrompts::ChooseFilesToOpen(QWidget* parent, const QString& caption, const QString& folder,
                                           const QString& filter)
{
    // Qt's own dialog matches the name filter without regard to case, so camera files such as
    // DSC_0001.JPG are offered too.
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

UserPrompts& UserPrompts::Current()
{
    static UserPrompts qtPrompts;
    UserPrompts* installed = Installed();
    return installed ? *installed : qtPrompts;
}

void UserPrompts::Install(UserPrompts* prompts)
{
    Installed() = prompts;
}

QColor UserPrompts::ChooseColor(QWidget* parent, const QColor& initial)
{
    return QColorDialog::getColor(initial, parent);
}
