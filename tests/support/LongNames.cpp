/*
 * Makes file names of an exact UTF-8 byte length from one repeated letter plus a suffix, for the
 * long-name tests.
 */
#include "tests/support/LongNames.h"

namespace velarix::test {

QString NameOfBytes(const QString& letter, qsizetype bytes, const QString& suffix)
{
    // With the Cyrillic letter (2 bytes), 235 bytes and a 4-byte suffix: room 231, letters 115,
    // and 231 - 230 = 1 "a" fills the rest.
    const qsizetype room = bytes - suffix.toUtf8().size();
    const qsizetype letterBytes = letter.toUtf8().size();
    const qsizetype letters = room / letterBytes;
    return letter.repeated(letters) + QString(room - letters * letterBytes, u'a') + suffix;
}

std::vector<QString> LongNames(const QString& suffix)
{
    std::vector<QString> names;
    for (const QString& letter : {QStringLiteral("x"), CyrillicLetter(), ChineseLetter()}) {
        // Three lengths for each of three letters: nine names, grouped by letter.
        for (const qsizetype bytes : {234, 235, 255})
            names.push_back(NameOfBytes(letter, bytes, suffix));
    }
    return names;
}

QString CyrillicLetter()
{
    return QStringLiteral("\u0436");
}

QString ChineseLetter()
{
    return QStringLiteral("\u4E2D");
}

} // namespace velarix::test
