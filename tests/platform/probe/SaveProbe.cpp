// The other process of the image-file tests: loads each photo named on its command line and saves
// it back over itself, as a batch does after a render. Ends by returning from main: 0 when every
// photo was saved, 1 at the first that was not, saying why on standard error.
#include "platform/ImageIO.h"
#include "platform/ImageIOException.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <exception>

namespace {

void LoadAndSave(const QString& path)
{
    ImageIO io(std::chrono::milliseconds(0));
    io.Load(path);
    io.result = io.image;
    io.Save(path);
}

} // namespace

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    const QStringList paths = QCoreApplication::arguments().mid(1);
    for (const QString& path : paths) {
        try {
            LoadAndSave(path);
        } catch (const ImageIOException& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(e.message));
            return 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), e.what());
            return 1;
        }
    }
    return 0;
}
