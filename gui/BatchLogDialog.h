#pragma once

#include <QDialog>

// Shows the batch log: an OK button above the read-only log text. Destroyed when it closes.
class BatchLogDialog : public QDialog
{
    Q_OBJECT

public:
    BatchLogDialog(QWidget* parent, const QString& title, const QString& log);
};
