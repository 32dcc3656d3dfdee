// A style plugin for the tests that leaves a mark when a program loads it: the file "loaded" beside
// the plugin's own file, made as the plugin is loaded, before any of its code is asked for a style.
#include <QCommonStyle>
#include <QStylePlugin>

#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

__attribute__((constructor)) void LeaveMark()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&LeaveMark), &info) == 0 || !info.dli_fname)
        return;
    const std::string plugin = info.dli_fname;
    const std::string mark = plugin.substr(0, plugin.rfind('/') + 1) + "loaded";
    const int descriptor = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor >= 0)
        ::close(descriptor);
}

} // namespace

class MarkerStylePlugin : public QStylePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "MarkerStyle.json")

public:
    QStyle* create(const QString& key) override
    {
        return key.compare(QStringLiteral("quillmarkmarker"), Qt::CaseInsensitive) == 0 ? new QCommonStyle : nullptr;
    }
};

#include "MarkerStylePlugin.moc"
