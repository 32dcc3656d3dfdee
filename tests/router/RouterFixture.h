#pragma once

#include "gui/UserPrompts.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Prompts that record every box and folder question and answer from queues.
class RecordingPrompts : public UserPrompts
{
public:
    struct Box
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    struct FolderQuestion
    {
        QString title;
        QString preselected;
    };

    QMessageBox::StandardButton ShowBox(QWidget* owner, const QString& caption, const QString& text,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString ChooseFolder(QWidget* owner, const QString& title, const QString& folder) override;

    QList<Box> boxes;
    QList<FolderQuestion> folderQuestions;
    QMessageBox::StandardButton questionAnswer = QMessageBox::No;
    QString folderAnswer;
};

// A routing test: English strings, recorded prompts, an empty <user data>/Quillmark and no
// remembered folder, and a fresh folder of the test home that holds the opened files.
class RouterTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // <user data>/Quillmark/<set>/<filter>.
    static QString SettingsFolder(const QString& set, const QString& filter);

    RecordingPrompts prompts;
    QString sourceFolder;
};

// Files and folders for the tests.
QByteArray Utf16LittleEndian(const QString& text);
QByteArray Utf16BigEndian(const QString& text);
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
// A setting of the standalone program written by the program's own writer.
QString WriteProductSetting(const QString& path, const QString& filterClassName);
// Every entry below the folder by relative path: a folder's mode, a file's mode and bytes.
QMap<QString, QByteArray> TreeSnapshot(const QString& folder);

// The English messages.
QString Imported(const QString& path);
QString AlreadyExists(const QString& name);
extern const QString UnableToProcess;
extern const QString UnableToImport;
extern const QString SameFolder;
