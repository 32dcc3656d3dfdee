/*
 * Starts the program and wires its parts. RunApplication sets the thread's floating-point mode,
 * builds the application object, installs the settings library and runs the window, catching any
 * start-up failure and showing it in a message box. RunWindow joins the window to the adapter,
 * lists the command-line files, and then either hands them to a collecting copy or shows the
 * window and runs the event loop. Before the window goes, it is detached from the application and
 * the adapter. The free functions route filter dialogs and filter runs to the filter pages' own
 * makers.
 */
#include "app/ApplicationMain.h"

#include "app/HandOver.h"
#include "app/MainWindow.h"
#include "app/PathBytes.h"
#include "app/StandaloneHostAdapter.h"
#include "app/StandaloneHostApplication.h"
#include "app/StandaloneHostApplicationInitException.h"
#include "app/Velarix3MainWindow.h"
#include "dialog/FilterDialog.h"
#include "dialog/SettingsLibrary.h"
#include "engine/filters/CreateFilter.h"
#include "filter/FilterDialogFactory.h"
#include "filter/GeneralFilter.h"
#include "gui/UserPrompts.h"
#include "identity/ProductNames.h"
#include "library/VelarixSettingsLibrary.h"
#include "pages/CreateFilterDialog.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

// Flush-to-zero and denormals-are-zero for the calling thread only.
void FlushDenormalsToZero()
{
#if defined(__SSE__) || defined(__x86_64__)
    // ORing into the value just read keeps every other setting of the control register as it was.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}

void ShowStartupFailure(int& argc, char** argv, const QString& text)
{
    // The message needs an application object; the program's own may be gone already.
    std::unique_ptr<QApplication> fallback;
    // When a catch in RunApplication calls this, unwinding has already destroyed the try block's
    // application object, so a temporary one is usually made here and destroyed on return.
    if (!QApplication::instance())
        fallback = std::make_unique<QApplication>(argc, argv);
    UserPrompts::Current().Critical(nullptr, ProductNames::Maker(), text);
}

// The settings library of the filter dialogs, installed while it lives.
class InstalledSettingsLibrary
{
public:
    InstalledSettingsLibrary()
        : library(BaseGraphicsApplication::ProductNumber(), BaseGraphicsApplication::ProductVersion(),
                  BaseGraphicsApplication::LegalNoticeText())
    {
        // The library holds the product's number, version and legal notice, and is installed for
        // as long as this object lives.
        SetSettingsLibrary(&library);
    }
    // Uninstalls on destruction, so no pointer to the member library outlives it.
    ~InstalledSettingsLibrary() { SetSettingsLibrary(nullptr); }
    // Copying is deleted because the installed pointer names this object's own member.
    InstalledSettingsLibrary(const InstalledSettingsLibrary&) = delete;
    InstalledSettingsLibrary& operator=(const InstalledSettingsLibrary&) = delete;

private:
    VelarixSettingsLibrary library;
};

// The arguments after the program's name, as the bytes they are: each names a file, absolute, this
// process's working folder before a relative one. A path that is UTF-8 is cleaned as Qt cleans it.
QList<QByteArray> ArgumentPaths(int argc, char** argv)
{
    // The working folder is fetched at most once, on the first relative argument.
    QByteArray workingFolder;
    QList<QByteArray> paths;
    for (int i = 1; i < argc; ++i) {
        QByteArray path(argv[i]);
        if (!path.startsWith('/')) {
            if (workingFolder.isEmpty()) {
                // With a null buffer and size 0, the C library allocates a buffer of the needed
                // size, which is freed below. When the call fails, "." is used, so the path stays
                // relative.
                char* current = ::getcwd(nullptr, 0);
                workingFolder = current ? QByteArray(current) : QByteArray(".");
                std::free(current);
            }
            // For example, "img.tif" with working folder /home/u/pics becomes
            // "/home/u/pics/img.tif".
            path = workingFolder + '/' + path;
        }
        const std::optional<QString> text = PathFromBytes(path);
        // A path that decodes as UTF-8 goes through QFileInfo and back to local bytes. One that
        // does not is kept as its raw bytes, so no byte of it is lost.
        paths << (text ? QFile::encodeName(QFileInfo(*text).absoluteFilePath()) : path);
    }
    return paths;
}

int RunWindow(StandaloneHostApplication& application, int argc, char** argv)
{
    auto window = std::make_unique<Velarix3MainWindow>(&application.HostAdapter());
    application.SetMainWindow(window.get());
    ConnectMainWindow(application.HostAdapter(), *window);

    // Paths are made absolute here: a copy started in another folder hands them to the first copy.
    window->AddFilesByBytes(ArgumentPaths(argc, argv));
    // Any command-line argument hides the browse button, even one whose file is later left out.
    if (argc > 1)
        window->HideBrowseButton();

    int result = 0;
    {
        // The hand-over lives in this inner block, so it is destroyed, giving up its segment if
        // still held, before the window is detached.
        HandOver handOver;
        ConnectHandOver(handOver, *window);
        // True means a collecting copy took the files, so this copy returns 0 without ever showing
        // its window.
        if (!handOver.HandOverToRunningInstance(window->GetFileNames())) {
            window->show();
            result = QApplication::exec();
        }
    }
    // The window is destroyed on return, so the application and the adapter are cleared first and
    // keep no pointer to it.
    application.SetMainWindow(nullptr);
    application.HostAdapter().SetParentWidget(nullptr);
    return result;
}

} // namespace

void UseFilterDialogs()
{
    SetFilterDialogFactory([](QWidget* parent, int filterType) -> std::shared_ptr<IFilterDialog> {
        return CreateFilterDialog(parent, filterType);
    });
}

IGeneralFilter* CreateGeneralFilter(IHostAdapter* host, int filterType)
{
    // Calls the three-argument overload, passing CreateFilter as its maker; this is not a call to
    // itself.
    return CreateGeneralFilter(host, filterType, CreateFilter);
}

void ConnectMainWindow(StandaloneHostAdapter& adapter, MainWindow& window)
{
    adapter.SetParentWidget(&window);
    window.SetFilterRunFactory(
        [](IHostAdapter* host, int filterType) { return CreateGeneralFilter(host, filterType); });
}

void ConnectHandOver(HandOver& handOver, MainWindow& window)
{
    // Files handed over by later copies reach the window through the same slot as every other
    // added file.
    QObject::connect(&handOver, &HandOver::FileArrived, &window, &MainWindow::fileAdded);
    QObject::connect(&window, &MainWindow::filterDialogInvoked, &handOver, &HandOver::End);
}

int RunApplication(int& argc, char** argv)
{
    FlushDenormalsToZero();
    try {
        auto application = std::make_unique<StandaloneHostApplication>(argc, argv);
        // Lives until the try block ends, so it outlasts the application, which is reset
        // explicitly before the return.
        const InstalledSettingsLibrary library;
        const int result = RunWindow(*application, argc, argv);
        application.reset();
        return result;
    } catch (const StandaloneHostApplicationInitException& failure) {
        ShowStartupFailure(argc, argv, failure.message);
    } catch (...) {
        ShowStartupFailure(argc, argv,
                           QObject::tr("A general error occurred while starting the application.  Reinstalling "
                                       "may fix the problem."));
    }
    // Reached only after a caught failure has been shown.
    return -1;
}
