// velarix3-mkpayload OUTPUT MODE ENTRY SOURCE [MODE ENTRY SOURCE ...]
// Packs the sources into a deflate ZIP archive under their entry names: version made by Unix with
// the octal permission MODE in the external attributes, the DOS time and a local "UT" block with the
// source's modification time ($SOURCE_DATE_EPOCH when set), no directory entries.

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr unsigned long MadeByUnix = 3 << 8 | 20;
constexpr unsigned long RegularFile = 0100000;

bool ReadSource(const char* path, std::vector<char>* bytes, time_t* modified)
{
    std::ifstream file(path, std::ios::binary);
    struct stat status
    {
    };
    if (!file || stat(path, &status) != 0)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    *modified = status.st_mtim.tv_sec;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"))
        *modified = static_cast<time_t>(std::strtoll(epoch, nullptr, 10));
    return true;
}

// The DOS date (high half) and time (low half) of the local time.
unsigned long DosDateTime(time_t time)
{
    tm local {};
    localtime_r(&time, &local);
    if (local.tm_year < 80)
        return 0x210000; // 1980-01-01 00:00
    const unsigned long date = (local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday;
    const unsigned long clock = local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2;
    return date << 16 | clock;
}

// The extended timestamp block with flags 7: modification, access and creation time.
std::string ExtendedTimestamp(time_t time)
{
    std::string block("UT\x0d\x00\x07", 5);
    for (int i = 0; i < 3; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            block += static_cast<char>(static_cast<unsigned long>(time) >> shift & 0xff);
    return block;
}

bool AddEntry(zipFile zip, const char* mode, const char* entry, const char* source)
{
    std::vector<char> bytes;
    time_t modified = 0;
    if (!ReadSource(source, &bytes, &modified)) {
        std::fprintf(stderr, "velarix3-mkpayload: cannot read %s\n", source);
        return false;
    }
    zip_fileinfo info {};
    info.dosDate = DosDateTime(modified);
    info.external_fa = (RegularFile | std::strtoul(mode, nullptr, 8)) << 16;
    const std::string extra = ExtendedTimestamp(modified);
    const bool added = zipOpenNewFileInZip4_64(zip, entry, &info, extra.data(), extra.size(), nullptr, 0, nullptr,
                                               Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                               nullptr, 0, MadeByUnix, 0, bytes.size() >= 0xffffffffu) == ZIP_OK &&
                       zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
                       zipCloseFileInZip(zip) == ZIP_OK;
    if (!added)
        std::fprintf(stderr, "velarix3-mkpayload: cannot pack %s\n", source);
    return added;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: velarix3-mkpayload OUTPUT MODE ENTRY SOURCE [MODE ENTRY SOURCE ...]\n");
        return 2;
    }
    zipFile zip = zipOpen64(argv[1], APPEND_STATUS_CREATE);
    if (!zip) {
        std::fprintf(stderr, "velarix3-mkpayload: cannot create %s\n", argv[1]);
        return 1;
    }
    bool packed = true;
    for (int i = 2; packed && i < argc; i += 3)
        packed = AddEntry(zip, argv[i], argv[i + 1], argv[i + 2]);
    if (zipClose(zip, nullptr) != ZIP_OK || !packed) {
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
