#include "system/RootEnvironment.h"

#include "system/ElevationMarks.h"
#include "system/EnvironmentFile.h"
#include "system/EnvironmentFolders.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <unistd.h>
#include <utility>

namespace {

// How root treats a variable that is not a folder's.
enum class Keeping
{
    // Kept as it stands.
    Always,
    // Kept when its value has neither "/" nor "%", as sudo checks the locale and the terminal.
    PlainValue,
    // Kept when it names a zone as sudo checks it (IsSystemTimeZone).
    TimeZone,
    // Kept when it is a scale a screen can use (IsScreenScale).
    ScreenScale,
    // Kept when each of its names, separated by ":", is a plain name (IsPlainName), as the desktop's
    // opener puts each into a path.
    DesktopNames,
    // Kept when it names one of Qt's platforms without options.
    BarePlatform,
    // Root's own value (NamedVariable::fixed), which root sets whatever the environment named.
    Fixed,
    // A seam of the project's own: kept only in root's own environment.
    Seam,
    // A seam that names a file: as a seam, and only where EnvironmentFile trusts the file.
    FileSeam,
    // Dropped, as every variable not named here.
    Never,
};

struct NamedVariable
{
    // The name; one ending in "*" names every variable that begins with the rest.
    const char* name;
    Keeping keeping;
    // The value root sets, for Keeping::Fixed.
    const char* fixed = nullptr;
};

// The address of no bus, which root sets for the session bus and the accessibility bus whatever the
// environment named: one that starts nothing and reaches nothing. Left unset, the bus library would
// fall back to launching a bus found through the X display (autolaunch:), whose windows any client
// of the display may own, and GTK's and Qt's accessibility bridges would read their bus's address
// from the display's root window (AT_SPI_BUS), for root's windows and for every GTK program root
// starts.
constexpr char NoBus[] = "disabled:";

// Every variable that root treats otherwise than dropping it silently: the one list.
constexpr NamedVariable NamedVariables[] = {
    // What plain sudo's reset keeps: the display and the right to reach it, the desktop's name, the
    // terminal, the locale and the time zone.
    {"DISPLAY", Keeping::Always},
    {"XAUTHORITY", Keeping::Always},
    {"XDG_CURRENT_DESKTOP", Keeping::DesktopNames},
    {"TERM", Keeping::PlainValue},
    {"COLORTERM", Keeping::PlainValue},
    {"LANG", Keeping::PlainValue},
    {"LANGUAGE", Keeping::PlainValue},
    {"LC_*", Keeping::PlainValue},
    {"TZ", Keeping::TimeZone},
    // Qt's scale and its platform, the one platform plug-in Qt loads; a platform's options may open
    // a port (vnc:port=) or read a file.
    {"QT_SCALE_FACTOR", Keeping::ScreenScale},
    {"QT_QPA_PLATFORM", Keeping::BarePlatform},
    // The tests' password database, read in place of the system's only where the tests preload its
    // library, which the dynamic loader takes only at the start: without it they do nothing.
    {"NSS_WRAPPER_PASSWD", Keeping::Always},
    {"NSS_WRAPPER_GROUP", Keeping::Always},
    // The project's seams: the messaging service's address and the scripted prompts' files.
    {"VELARIX_MESSAGING_HOST", Keeping::Seam},
    {"QUILLMARK_PROMPT_SCRIPT", Keeping::FileSeam},
    {"QUILLMARK_PROMPT_LOG", Keeping::FileSeam},
    // Through these the dynamic loader, the C library, D-Bus (a "unixexec:" address starts a
    // program), Qt, GLib/GTK and the desktop's opener load or start code.
    {"LD_PRELOAD", Keeping::Never},
    {"LD_LIBRARY_PATH", Keeping::Never},
    {"LD_AUDIT", Keeping::Never},
    {"GCONV_PATH", Keeping::Never},
    {"LOCPATH", Keeping::Never},
    {"DBUS_SESSION_BUS_ADDRESS", Keeping::Fixed, NoBus},
    {"DBUS_SYSTEM_BUS_ADDRESS", Keeping::Never},
    {"AT_SPI_BUS_ADDRESS", Keeping::Fixed, NoBus},
    // GTK's accessibility bridge stays unloaded in the GTK programs root starts.
    {"NO_AT_BRIDGE", Keeping::Fixed, "1"},
    {"QT_PLUGIN_PATH", Keeping::Never},
    {"QT_QPA_PLATFORM_PLUGIN_PATH", Keeping::Never},
    {"QT_QPA_PLATFORMTHEME", Keeping::Never},
    {"QT_QPA_GENERIC_PLUGINS", Keeping::Never},
    {"QT_STYLE_OVERRIDE", Keeping::Never},
    {"QT_IM_MODULE", Keeping::Never},
    {"QML2_IMPORT_PATH", Keeping::Never},
    {"QML_IMPORT_PATH", Keeping::Never},
    {"GIO_EXTRA_MODULES", Keeping::Never},
    {"GIO_MODULE_DIR", Keeping::Never},
    {"GTK_MODULES", Keeping::Never},
    {"GTK3_MODULES", Keeping::Never},
    {"GTK_PATH", Keeping::Never},
    {"GTK_EXE_PREFIX", Keeping::Never},
    {"GTK_IM_MODULE", Keeping::Never},
    {"BROWSER", Keeping::Never},
    // The graphics, image and media libraries' loaders and the TLS library's configuration and
    // modules.
    {"LIBGL_DRIVERS_PATH", Keeping::Never},
    {"__EGL_VENDOR_LIBRARY_DIRS", Keeping::Never},
    {"__EGL_VENDOR_LIBRARY_FILENAMES", Keeping::Never},
    {"GBM_BACKENDS_PATH", Keeping::Never},
    {"VK_ICD_FILENAMES", Keeping::Never},
    {"VK_LAYER_PATH", Keeping::Never},
    {"OPENSSL_CONF", Keeping::Never},
    {"OPENSSL_MODULES", Keeping::Never},
    {"GDK_PIXBUF_MODULE_FILE", Keeping::Never},
    {"GST_PLUGIN_PATH", Keeping::Never},
};

// The scales of Qt's that a screen can use: from half the screen's own pixels to four of them a
// logical pixel (a 7680-pixel-wide screen shown as 1920 logical pixels).
constexpr double SmallestScreenScale = 0.5;
constexpr double LargestScreenScale = 4.0;

// The platforms whose bare names root keeps: none of them opens a port or reads a file of the
// environment's, and each shows on what root has (the X display that DISPLAY names, or none).
constexpr const char* BarePlatforms[] = {"xcb", "offscreen"};

// The system's folder of time zones.
constexpr char ZoneFolder[] = "/usr/share/zoneinfo/";

const NamedVariable* FindNamed(const QString& name)
{
    const auto found =
        std::find_if(std::begin(NamedVariables), std::end(NamedVariables), [&name](const NamedVariable& named) {
            const QLatin1String listed(named.name);
            return listed.endsWith('*') ? name.startsWith(listed.chopped(1)) : name == listed;
        });
    return found == std::end(NamedVariables) ? nullptr : found;
}

// True when the zone is one sudo keeps: a name of printable characters without blanks, with no
// ".." part, absolute only below the system's folder of zones, and shorter than a path may be.
bool IsSystemTimeZone(QByteArray zone)
{
    if (zone.startsWith(':'))
        zone.remove(0, 1);
    if (zone.startsWith('/') && !zone.startsWith(ZoneFolder))
        return false;
    const bool printable = std::all_of(zone.cbegin(), zone.cend(), [](char c) { return c > ' ' && c < 0x7f; });
    return printable && zone.size() < PATH_MAX && !zone.split('/').contains("..");
}

bool IsScreenScale(const QByteArray& value)
{
    bool ok = false;
    const double scale = value.toDouble(&ok);
    return ok && scale >= SmallestScreenScale && scale <= LargestScreenScale;
}

// True for a name of letters, digits, "_" and "-" only.
bool IsPlainName(const QByteArray& name)
{
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

bool AreDesktopNames(const QByteArray& value)
{
    const QList<QByteArray> names = value.split(':');
    return std::all_of(names.cbegin(), names.cend(), IsPlainName);
}

bool IsBarePlatform(const QByteArray& value)
{
    return std::any_of(std::begin(BarePlatforms), std::end(BarePlatforms),
                       [&value](const char* platform) { return value == platform; });
}

// True when root keeps the variable with its value.
bool IsKept(const NamedVariable& named, const QString& name)
{
    const QByteArray value = qgetenv(name.toLocal8Bit().constData());
    switch (named.keeping) {
    case Keeping::Always:
        return true;
    case Keeping::PlainValue:
        return !value.contains('/') && !value.contains('%');
    case Keeping::TimeZone:
        return IsSystemTimeZone(value);
    case Keeping::ScreenScale:
        return IsScreenScale(value);
    case Keeping::DesktopNames:
        return AreDesktopNames(value);
    case Keeping::BarePlatform:
        return IsBarePlatform(value);
    case Keeping::Fixed:
        return value == named.fixed;
    case Keeping::Seam:
        return !IsStartedThroughElevation();
    case Keeping::FileSeam:
        return !IsStartedThroughElevation() &&
               (value.isEmpty() || WhyEnvironmentFileIsNotTrusted(QString::fromLocal8Bit(value)).isEmpty());
    case Keeping::Never:
        return false;
    }
    return false;
}

// Removes every variable that root neither answers itself nor keeps. Adds to removed the seams it
// removed, and to dropped every other variable of the list that it removed: one that loads or starts
// code, or whose value failed its check.
void DropOtherVariables(QStringList& removed, QStringList& dropped)
{
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
        if (IsFolderVariable(name) || IsElevationMarkVariable(name))
            continue;
        const NamedVariable* named = FindNamed(name);
        if (named && IsKept(*named, name))
            continue;
        qunsetenv(name.toLocal8Bit().constData());
        if (named && (named->keeping == Keeping::Seam || named->keeping == Keeping::FileSeam))
            removed << name;
        else if (named)
            dropped << name;
    }
}

// Sets each variable of the list that has a value of root's own to that value.
void SetFixedValues()
{
    for (const NamedVariable& named : NamedVariables) {
        if (named.keeping == Keeping::Fixed)
            qputenv(named.name, named.fixed);
    }
}

// Says in one line which variables root replaced with its own answer, which seams it removed, and
// which other variables it dropped; nothing when there are none.
void SayRootsEnvironment(const QStringList& replaced, const QStringList& removed, const QStringList& dropped)
{
    const std::pair<const char*, QStringList> changes[] = {
        {"replaced", replaced}, {"removed", removed}, {"dropped", dropped}};
    QStringList parts;
    for (const auto& [what, names] : changes) {
        if (!names.isEmpty())
            parts << QLatin1String(what) + ' ' + names.join(QStringLiteral(", "));
    }
    if (!parts.isEmpty())
        std::fprintf(stderr, "Running as root with root's own environment: %s\n",
                     parts.join(QStringLiteral("; ")).toLocal8Bit().constData());
}

} // namespace

void KeepRootInItsOwnFolders()
{
    if (::geteuid() != 0)
        return;
    QStringList replaced;
    QStringList removed;
    QStringList dropped;
    // The seams are judged while the marks of sudo, pkexec and doas are there; they stay.
    SettleRootsFolders(replaced, removed);
    DropOtherVariables(removed, dropped);
    SetFixedValues();
    SayRootsEnvironment(replaced, removed, dropped);
}
