// velarix3-mkmanual SOURCE.html OUTPUT.pdf
// Lays the manual's HTML out on A4 pages and writes it as PDF (run with QT_QPA_PLATFORM=offscreen).

#include "identity/ProductNames.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    // Built before the argument check because it removes the options Qt recognises from argc and
    // argv, and text layout and PDF output need a running application.
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: velarix3-mkmanual SOURCE.html OUTPUT.pdf\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "velarix3-mkmanual: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    // The whole source is read as UTF-8.
    document.setHtml(QString::fromUtf8(source.readAll()));
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(ProductNames::Product() + QStringLiteral(" Manual"));
    writer.setCreator(ProductNames::Maker());
    // Lays the document out over the writer's A4 pages.
    document.print(&writer);
    // print reports nothing, so success means only that the output file exists.
    return QFile::exists(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
