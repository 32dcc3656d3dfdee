/*
 * Implements one filter run. CreateGeneralFilter builds a GeneralFilter, makes it current,
 * attaches the filter the factory makes and fills in its neutral values; the host then drives the
 * run through IGeneralFilter. The constructor registers both resource sets and the destructor
 * releases them. MakeCurrent swaps the process-wide colour-model converter for
 * ConvertColorThroughHost and remembers what it replaced, and the destructor of the current run
 * restores that converter. SetParameters merges host maps into the current parameters, first
 * loading any stored setting a map names. The dialog and render calls turn exceptions into result
 * codes.
 */
#include "filter/GeneralFilter.h"

#include "core/host/HostColor.h"
#include "core/host/IHostAdapter.h"
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterGetters.h"
#include "core/parameters/ParameterRegistry.h"
#include "core/render/RenderWithHost.h"
#include "core/support/QMColor.h"
#include "filter/FilterDialogFactory.h"
#include "filter/ProductIdentity.h"
#include "filter/SettingReader.h"

#include <QDir>
#include <QMetaType>

#include <algorithm>
#include <new>
#include <stdexcept>

GeneralFilter* CurrentGeneralFilter = nullptr;

GeneralFilter& RequireCurrentGeneralFilter()
{
    if (!CurrentGeneralFilter)
        throw std::logic_error("no filter run is current");
    return *CurrentGeneralFilter;
}

namespace {

const QString LanguageMapSeparator = QStringLiteral(" -=- ");

// A language map that a host handed in as text: locale, type name and value text per language,
// all joined by " -=- ". A trailing incomplete group is ignored; an unknown type name leaves an
// invalid value for its locale.
QVariantMap DecodeLanguageMapText(const QString& text)
{
    // Empty parts are kept so an empty value still fills its slot: "de -=- QString -=- " splits
    // into "de", "QString" and "".
    const QStringList parts = text.split(LanguageMapSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    QVariantMap languages;
    // Steps by three and stops once fewer than three parts remain: seven parts give groups 0–2 and
    // 3–5, and part 6 is dropped.
    for (qsizetype i = 0; i + 2 < parts.size(); i += 3) {
        QVariant value(parts[i + 2]);
        const QMetaType type = QMetaType::fromName(parts[i + 1].toLatin1());
        if (type.isValid())
            value.convert(type);
        else
            value = QVariant();
        languages.insert(parts[i], value);
    }
    return languages;
}

// A map of exactly four entries among them SEca, SEus and SEna names a stored setting.
bool NamesStoredSetting(const ParameterMap& parameters)
{
    // A map of SEca, SEus, SEna and one other key qualifies; a fifth key makes it an ordinary
    // parameter map.
    return parameters.size() == 4 && parameters.contains(KeySEca) && parameters.contains(KeySEus) &&
           parameters.contains(KeySEna);
}

// Host text may only name a file inside the settings folder.
bool IsPlainFileNamePart(const QString& text)
{
    // Rejecting '/', '.' and '..' keeps the built path inside the class folder.
    return !text.contains(QLatin1Char('/')) && text != QLatin1String("..") && text != QLatin1String(".");
}

QString ExistingAbsolutePath(const QString& folder)
{
    const QDir dir(folder);
    // An empty result means the folder is missing, and callers treat that as no folder.
    return dir.exists() ? dir.absolutePath() : QString();
}

} // namespace

GeneralFilter::GeneralFilter(IHostAdapter* host)
    : host(host)
{
    // Each run adds one registration to each set, and the destructor's cleanup balances it.
    InitGuiResources();
    InitProductResources();
}

GeneralFilter::~GeneralFilter()
{
    // Only the current run restores the converter; a run superseded by a later MakeCurrent leaves
    // that to the later run.
    if (CurrentGeneralFilter == this) {
        CurrentGeneralFilter = nullptr;
        ColorModelConverter = previousConverter;
    }
    CleanupGuiResources();
    CleanupProductResources();
}

void GeneralFilter::MakeCurrent()
{
    // Installs the host converter and gets back the previously installed one in a single exchange.
    const ColorModelConversion found = ColorModelConverter.exchange(ConvertColorThroughHost);
    // A run started while another is current gives back what that one found.
    const GeneralFilter* current = CurrentGeneralFilter;
    // Example: with converter X installed, run A finds X and keeps it. Run B then finds
    // ConvertColorThroughHost but takes A's X, so ending B restores X rather than the host
    // converter.
    previousConverter = current ? current->previousConverter : found;
    CurrentGeneralFilter = this;
}

QMResult GeneralFilter::ShowDialog()
{
    try {
        std::shared_ptr<IFilterDialog> dialog =
            CreateRegisteredFilterDialog(host->GetParentWidget(), filter->GetFilterType());
        // No registered factory gives no dialog, which counts as failure.
        if (!dialog)
            return QMResult::Failed;
        dialog->SetupDialog();
        // The connection is made before Exec, so pyramid completions reach the dialog during its
        // modal loop.
        host->ConnectPyramidCompleted(dialog->ReceiverObject());
        switch (dialog->Exec()) {
        case 1:
            return QMResult::Done;
        case 0:
            return QMResult::Cancelled;
        default:
            return QMResult::Failed;
        }
    } catch (const std::bad_alloc&) {
        return QMResult::OutOfMemory;
    } catch (...) {
        return QMResult::Failed;
    }
}

QMResult GeneralFilter::Render()
{
    try {
        return RenderWithHost(*host, *this);
    } catch (const std::bad_alloc&) {
        return QMResult::OutOfMemory;
    } catch (...) {
        return QMResult::Failed;
    }
}

QMResult GeneralFilter::SetParameters(const ParameterMap& parameters)
{
    // Copied because LoadNamedSetting replaces the contents with the file's values.
    ParameterMap given = parameters;
    // A failed load returns before the merge, so the current parameters stay untouched.
    if (NamesStoredSetting(given) && !LoadNamedSetting(given))
        return QMResult::Failed;
    for (auto entry = given.cbegin(); entry != given.cend(); ++entry) {
        // A string given for a key the registry types as a map is decoded as language text. Every
        // other entry overwrites its key as given, and keys absent from the map keep their values.
        const bool languageText = entry.value().typeId() == QMetaType::QString &&
                                  ParameterRegistry::GetType(entry.key()) == QMetaType::QVariantMap;
        currentParameters.insert(entry.key(), languageText ? QVariant(DecodeLanguageMapText(entry.value().toString()))
                                                           : entry.value());
    }
    // Emitted only on success, after every entry is merged.
    emit newSettingLoaded();
    return QMResult::Done;
}

// The setting file is <settings folder>/<class name>/<category>__<name>.f1s, in the user's folder
// when SEus is true, else in the factory folder.
bool GeneralFilter::LoadNamedSetting(ParameterMap& setting)
{
    const bool userSetting = GetBoolParameter(setting, KeySEus);
    const QString category = GetStringParameter(setting, KeySEca);
    const QString name = GetStringParameter(setting, KeySEna);
    const QString base = userSetting ? GetUserSettingsFolder() : GetSharedSettingsFolder();
    // An empty base means the chosen folder is unavailable.
    if (base.isEmpty() || !IsPlainFileNamePart(category) || !IsPlainFileNamePart(name))
        return false;
    // Example: class "BlackAndWhite", category "Portrait" and name "Soft" give
    // base/BlackAndWhite/Portrait__Soft.f1s.
    const QString path = base + QLatin1Char('/') + filter->GetClassName() + QLatin1Char('/') + category +
                         QStringLiteral("__") + name + QStringLiteral(".f1s");
    if (!LoadSettingFile(path, &setting))
        return false;
    // Overwrites any SEus the file held with the folder it was actually read from.
    setting.insert(KeySEus, userSetting);
    return true;
}

QMResult GeneralFilter::GetParameters(ParameterMap* parameters)
{
    *parameters = currentParameters;
    return QMResult::Done;
}

QString GeneralFilter::GetFilterTypeName()
{
    return FilterTypeName(filter->GetFilterType());
}

QString GeneralFilter::GetFilterId()
{
    return QString::fromLatin1(filter->GetFilterId());
}

QString GeneralFilter::GetSharedSettingsFolder()
{
    const QString base = GetCommonDataFolder();
    // The shared folder is never created; a missing folder yields empty.
    return base.isEmpty() ? QString() : ExistingAbsolutePath(ProductFolder(base));
}

QString GeneralFilter::GetUserSettingsFolder()
{
    const QString base = GetUserDataFolder();
    if (base.isEmpty())
        return QString();
    const QString folder = ProductFolder(base);
    // The user folder is created when missing; empty when creation fails.
    return MakeFolderToWriteIn(folder) ? ExistingAbsolutePath(folder) : QString();
}

IGeneralFilter* CreateGeneralFilter(IHostAdapter* host, int filterType, FilterFactory createFilter)
{
    try {
        // Held by unique_ptr so that any early return or throw deletes the run, restoring the
        // converter and releasing the resources.
        auto run = std::make_unique<GeneralFilter>(host);
        // The run is current before the factory runs, so objects built with the filter can reach
        // it through RequireCurrentGeneralFilter.
        run->MakeCurrent();
        run->SetFilter(createFilter(filterType));
        // An unknown type gives an empty filter; the run is then destroyed and null returned.
        if (!run->GetFilter())
            return nullptr;
        run->GetFilter()->FillNeutralSettings(&run->GetParameterMap());
        // Ownership passes to the caller, which deletes it through DeleteGeneralFilter.
        return run.release();
    } catch (...) {
        return nullptr;
    }
}

void DeleteGeneralFilter(IGeneralFilter* run)
{
    // IGeneralFilter's destructor is protected, so deletion goes through the concrete type. For
    // anything else dynamic_cast yields null, and deleting null does nothing.
    delete dynamic_cast<GeneralFilter*>(run);
}

void ConvertColorThroughHost(int sourceModel, const std::int16_t source[4], int targetModel, std::int16_t target[4])
{
    GeneralFilter* run = CurrentGeneralFilter;
    if (!run)
        return;
    HostColor in;
    HostColor out;
    std::copy(source, source + 4, in.components);
    // Out starts as the target's values, so any component the host leaves alone keeps its prior
    // value.
    std::copy(target, target + 4, out.components);
    run->GetHostAdapter()->ConvertColor(sourceModel, in, targetModel, out);
    std::copy(out.components, out.components + 4, target);
}
