#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// "Settings Properties": the name, category and description of a user setting.
class EditSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    EditSettingsDlg(QWidget* parent, const QString& name, const QString& category, const QStringList& categories,
                    const QString& description);
    ~EditSettingsDlg() override;

    QString Name() const;
    // The category that the checked button chooses; empty for "None".
    QString Category() const;
    // The description without white space at either end.
    QString Description() const;

public slots:
    // Refuses an empty name.
    void accept() override;

private:
    QLineEdit* nameField;
    QRadioButton* noneButton;
    QRadioButton* existingButton;
    QRadioButton* newButton;
    QComboBox* categoryList;
    QLineEdit* newCategoryField;
    QPlainTextEdit* descriptionField;
};
