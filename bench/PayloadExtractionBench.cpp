// Extraction of the installer's payloads from memory into a temporary folder: the program entry
// alone (bytes written per second) and the whole payload set, every entry written each time.
#include "bench/BenchSupport.h"
#include "installer/PayloadExtraction.h"
#include "installer/ZipArchive.h"
#include "system/Resources.h"

#include <QTemporaryDir>

namespace {

// ExtractProgram takes the first entry alone as the program payload, so the order here matters;
// ExtractWholeSet runs all of them.
const char* const PayloadSet[] = {"ZIP_FILE_STANDALONE64", "ZIP_FILE_SORTWICK", "ZIP_FILE_SETTINGS",
                                  "ZIP_FILE_PDF_MANUAL"};

// The bytes the payload's entries hold uncompressed.
qint64 UncompressedSize(const char* name)
{
    const uchar* data = nullptr;
    qint64 size = 0;
    // A payload that fails to load counts 0 bytes toward the throughput.
    if (LoadResourceData("TYPE_ZIP_FILE", name, &data, &size) != 0)
        return 0;
    std::unique_ptr<ZipArchive> archive = OpenZipFromMemory(data, size);
    ZipEntry entry;
    // The entry read at index -1 carries the entry count in its index field, which bounds the loop
    // below.
    GetZipEntry(archive.get(), -1, &entry);
    qint64 total = 0;
    for (int i = 0, count = entry.index; i < count; ++i) {
        GetZipEntry(archive.get(), i, &entry);
        total += entry.uncompressedSize;
    }
    return total;
}

void Extract(benchmark::State& state, const QStringList& names)
{
    QTemporaryDir folder;
    qint64 bytes = 0;
    // Sizes are summed before the timed loop, so opening the archives to measure them is not
    // timed.
    for (const QString& name : names)
        bytes += UncompressedSize(qPrintable(name));
    for (auto _ : state) {
        for (const QString& name : names) {
            // Each payload gets a fresh session, and every iteration writes into the same folder.
            InstallSession session;
            if (ExtractPayload(name, session, folder.path(), nullptr, nullptr, true) != 0)
                state.SkipWithError("extraction failed");
        }
    }
    // With this, the bytes-per-second figure is the summed uncompressed size times the iterations,
    // divided by the elapsed time.
    state.SetBytesProcessed(state.iterations() * bytes);
}

void ExtractProgram(benchmark::State& state)
{
    Extract(state, {PayloadSet[0]});
}

void ExtractWholeSet(benchmark::State& state)
{
    QStringList names;
    for (const char* name : PayloadSet)
        names << name;
    Extract(state, names);
}

} // namespace

BENCHMARK(ExtractProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExtractWholeSet)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
