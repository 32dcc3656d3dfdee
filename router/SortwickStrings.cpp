/*
 * Supplies the router's message texts: SortwickStringTable builds the table in English or
 * Japanese, and IsJapaneseInterface chooses which one main installs as the resource string table.
 * FormatSortwickString then loads an entry from the installed table and puts its one argument in
 * place of the placeholder.
 */
#include "router/SortwickStrings.h"

#include "identity/ProductNames.h"
#include "system/Resources.h"

#include <QLocale>

QHash<int, QString> SortwickStringTable(bool japanese)
{
    // Both tables hold the same ids, and both use the router's product name as the title.
    if (japanese) {
        return {
            {StringUnableToProcess, QStringLiteral(u"設定できません。ファイルが壊れている可鉢があります。")},
            {StringUnableToImport,
             QStringLiteral(u"設定を読み込むことができません。すでに読み込まれているか、アクセス権が正しく設定されて"
                            u"いない可鉢があります。")},
            {StringImported, QStringLiteral(u"設定の '%s' へのインポートが完了しました。")},
            {StringRegistrationFailed,
             QStringLiteral(
                 u"拡張子 .F1S のファイルを読み書きするプログラムは、登録することができません。このプログラム"
                 u"をインストールするためには、管理者権限が必要です。")},
            {StringAlreadyExists, QStringLiteral(u"設定ファイル '%s' はすでに存在します。ファイルを置換えますか?")},
            {StringSameFolder,
             QStringLiteral(u"設定を読み込むことができません。ゼスフォルダ以外の対象フォルダを選択して下さい。")},
            {StringTitle, ProductNames::Router()},
        };
    }
    return {
        {StringUnableToProcess, QStringLiteral("Unable to process this setting.  The file may be corrupted.")},
        {StringUnableToImport, QStringLiteral("Unable to import the setting.  There may be a file already there, or "
                                              "you may not have the correct permissions to write in the target "
                                              "location.")},
        {StringImported, QStringLiteral("The setting was successfully imported to '%s'.")},
        {StringRegistrationFailed,
         QStringLiteral("There was a problem registering this program to handle files with the extension .F1S.  "
                        "Please make sure the account installing the program has administrative access to the "
                        "computer.")},
        {StringAlreadyExists, QStringLiteral("The setting file '%s' already exists.  Would you like to replace it?")},
        {StringSameFolder,
         QStringLiteral("Unable to import the setting.  The destination folder is the same as the source.")},
        {StringTitle, ProductNames::Router()},
    };
}

bool IsJapaneseInterface()
{
    // Only the first interface language counts: ["en-US", "ja-JP"] gives English, and an empty
    // list also gives English.
    const QStringList languages = QLocale::system().uiLanguages();
    return !languages.isEmpty() && QLocale(languages.first()).language() == QLocale::Japanese;
}

QString FormatSortwickString(int id, const QString& argument)
{
    QString text = LoadResourceString(id);
    // Only the first "%s" is replaced, literally, so a "%s" inside the argument is not expanded
    // again. A text without one comes back unchanged and the argument is dropped. "The setting
    // file '%s' already exists." with "a.f1s" gives "The setting file 'a.f1s' already exists."
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}
