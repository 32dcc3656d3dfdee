#pragma once

#include <QDialog>

// Shows the batch log: an OK button above the read-only log text, plain text as it stands (the
// names of files in it are never read as markup), or the rich text of a report the program
// composed. Destroyed when it closes.
class BatchLogDialog : public QDialog
{
    Q_OBJECT

public:
    BatchLogDialog(QWidget* parent, const QString& title, const QString& log, Qt::TextFormat format = Qt::PlainText);
};
