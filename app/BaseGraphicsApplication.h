#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>
#include <QTranslator>

// The program's Qt application: its settings identity, the "AppData" and "UserData" search paths,
// the style sheet and the translation. Its static operations give the product's identity to every
// part of the program.
class BaseGraphicsApplication : public QApplication
{
    Q_OBJECT

public:
    BaseGraphicsApplication(int& argc, char** argv);
    // Clears the clipboard when this program owns it, then the translator and Qt go.
    ~BaseGraphicsApplication() override;

    static QString ProductName();
    // The title of the film of the type number (filter/FilmKind.h), the translated "Unknown" for
    // a number that names no film.
    static QString FilterTypeName(int filterType);
    static QString ManualFileName();
    static QString ProductHomePageUrl();
    static QIcon ProductWindowIcon();
    static int ProductNumber();
    static QString NeutralSettingName();
    static QString NeutralSettingCategory();
    // The all-users data folder (forward slashes, never created); the user's data folder (created
    // when missing). Empty when there is none.
    static QString GetCommonDataFolder();
    static QString GetUserDataFolder();
    // Register or unregister the product and the shared GUI resource sets; each answers 1.
    static int InitProductResources();
    static int CleanupProductResources();
    static int InitGuiResources();
    static int CleanupGuiResources();
    // The maker's translated statement of its rights and trademarks.
    static QString LegalNoticeText();
    // The program's version, four numbers joined by full stops.
    static QString ProductVersion();

private:
    void LoadStyleSheet();
    void LoadTranslation();

    QTranslator translator;
};
