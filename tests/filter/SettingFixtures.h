/*
 * Shared fixtures for the setting reader and writer tests. RegisterFixtureKeys gives the keys in
 * FixtureMap their types; the reader converts parameter text by these types, so tests call it in
 * SetUp before any parse or write. FixtureMap is the map that matches the golden data file, and
 * Param and OldSetting build XML fragments by hand. ReadAll and WriteAll move raw bytes without
 * any encoding.
 */
#pragma once

#include "core/parameters/FourCharCode.h"
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterMap.h"
#include "core/parameters/ParameterRegistry.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>

// A setting that exercises every part of the file format, and helpers around it.

// Sets the program's default locale for one scope.
class ScopedDefaultLocale
{
public:
    // The member initializer stores the current default before the constructor body replaces it,
    // so the destructor can put it back.
    explicit ScopedDefaultLocale(const QString& name)
        : previous(QLocale())
    {
        QLocale::setDefault(QLocale(name));
    }
    ~ScopedDefaultLocale() { QLocale::setDefault(previous); }

private:
    QLocale previous;
};

// This key is left out of the registration below, so reading a file that holds it shows that
// unregistered keys are skipped.
inline constexpr int KeyUnregistered = FourCharCode("ZZzz");

// Registers the keys of the fixture with the types and display names of the film tables.
inline void RegisterFixtureKeys()
{
    const struct
    {
        int key;
        int type;
        const char* name;
    } rows[] = {
        {FourCharCode("CFwc"), QMetaType::QString, "Warming Color"},
        {FourCharCode("CFbr"), QMetaType::Double, "Blur Radius"},
        {FourCharCode("CGsa"), QMetaType::Double, "Absolute Grain Size"},
        {FourCharCode("CFsr"), QMetaType::Double, "Sharpen Radius"},
        {FourCharCode("VXvs"), QMetaType::Int, "Vignette Size"},
        {FourCharCode("CGff"), QMetaType::Int, "Film Format"},
        {FourCharCode("CFpb"), QMetaType::Bool, "Preserve Brightness"},
        {FourCharCode("CFfc"), QMetaType::QString, "Filter Color"},
        {FourCharCode("CFd1"), QMetaType::QString, "Dye Color 1"},
        {FourCharCode("CGgo"), QMetaType::Int, "Roughness"},
        {KeySEus, QMetaType::Bool, ""},
        {KeySEmo, QMetaType::Bool, ""},
    };
    for (const auto& row : rows) {
        ParameterRegistry::Register(row.key, row.type, QString::fromLatin1(row.name));
    }
}

// The map behind data/LanguagesAndValues.f1s.
inline ParameterMap FixtureMap()
{
    ParameterMap map;
    // The language maps are keyed by locale name. The Japanese name tests text outside Latin-1,
    // and the ja_JP description holds quotes, angle brackets, a newline and a tab, which the
    // writer must escape.
    map.insert(KeySEls, QVariantMap {{"en_US", "Dusk"}, {"ja_JP", QString::fromUtf8("夕暮れ「朝」")}});
    map.insert(KeySElc, QVariantMap {{"en_US", "B&W Films"}, {"fr_FR", "Sans nom"}});
    map.insert(KeySEld, QVariantMap {{"ja_JP", "say \"hi\" <now>\n\tok"}});
    map.insert(KeySEna, QString("Dusk"));
    map.insert(KeySEca, QString("B&W Films"));
    // An empty description and, below, an empty CFd1 value; the reader test expects CFd1 to be
    // absent after reading.
    map.insert(KeySEde, QString());
    // The trailing space is part of the value and must survive a round trip.
    map.insert(FourCharCode("CFwc"), QString("RGB: 255 228 191 "));
    map.insert(FourCharCode("CFbr"), 1.0);
    map.insert(FourCharCode("CGsa"), 3.945833);
    map.insert(FourCharCode("CFsr"), 8.51);
    map.insert(FourCharCode("VXvs"), -5);
    // The film format is stored as the integer value of a four-character code.
    map.insert(FourCharCode("CGff"), FourCharCode("fiF1"));
    map.insert(FourCharCode("CFpb"), true);
    map.insert(KeyUnregistered, 7);
    map.insert(KeySEus, true);
    map.insert(KeySEmo, false);
    // An ampersand, quotes and a newline test escaping inside parameter text.
    map.insert(FourCharCode("CFfc"), QString("a&b \"q\"\nc"));
    map.insert(FourCharCode("CFd1"), QString());
    return map;
}

// A `param` element with its key in decimal.
inline QString Param(int key, const QString& text)
{
    // arg(int) formats the key in base ten, so the keyid attribute is a decimal number.
    return QStringLiteral("<param keyid=\"%1\">%2</param>").arg(key).arg(text);
}

// A setting of the previous version: no version, name and category on the root element.
inline QString OldSetting(const QString& params)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<setting name=\"Dusk\" category=\"Travel\"><parameters>%1"
                          "</parameters></setting>")
        .arg(params);
}

inline QString TestDataPath(const QString& name)
{
    // VELARIX_TEST_DATA must expand to a string literal, because it is joined to "/" at compile
    // time.
    return QStringLiteral(VELARIX_TEST_DATA "/") + name;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty file both give empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure, like a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
