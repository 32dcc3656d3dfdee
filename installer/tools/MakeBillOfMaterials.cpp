// velarix3-mkbom OUTPUT NAME VERSION [NAME VERSION ...]
// Writes the bill of materials: per program the line "<NAME>:<a*65536+b> <c*65536+d>" for its
// VERSION a.b.c.d, as UTF-16LE without byte-order mark, every line ended by a line feed.

#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: velarix3-mkbom OUTPUT NAME VERSION [NAME VERSION ...]\n");
        return 2;
    }
    QString text;
    for (int i = 2; i < argc; i += 2) {
        const QStringList parts = QString::fromLatin1(argv[i + 1]).split(u'.');
        if (parts.size() != 4) {
            std::fprintf(stderr, "velarix3-mkbom: %s is not of the form a.b.c.d\n", argv[i + 1]);
            return 1;
        }
        const quint32 most = parts[0].toUInt() << 16 | parts[1].toUInt();
        const quint32 least = parts[2].toUInt() << 16 | parts[3].toUInt();
        text += QStringLiteral("%1:%2 %3\n").arg(QString::fromUtf8(argv[i])).arg(most).arg(least);
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "velarix3-mkbom: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
