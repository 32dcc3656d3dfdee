/*
 * Builds a modal log dialog whose layout holds an OK button, connected to accept, above a
 * read-only text view.
 */
#include "gui/BatchLogDialog.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

BatchLogDialog::BatchLogDialog(QWidget* parent, const QString& title, const QString& log, Qt::TextFormat format)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    // With WA_DeleteOnClose, a caller can create the dialog with new and show it without keeping
    // the pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // The label is translated under the StandaloneHostAdapter context, so it shares that context's
    // translation.
    auto* ok = new QPushButton(QCoreApplication::translate("StandaloneHostAdapter", "OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    auto* text = new QTextEdit;
    text->setReadOnly(true);
    text->setMinimumWidth(450);
    // Only RichText goes through setHtml; every other format, AutoText included, is shown as plain
    // text, so markup in file names appears literally.
    if (format == Qt::RichText)
        text->setHtml(log);
    else
        text->setPlainText(log);
    layout->addWidget(text);
}
