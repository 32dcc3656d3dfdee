/*
 * Rewrites entries of a classic TIFF's first directory that is held in memory. The constructor
 * checks that the header is in host byte order with magic 42, and records the position of each
 * 12-byte entry by its tag. SetNumber and SetLongs then overwrite the type, count and value of
 * entries that already exist, through SetEntry, and leave every entry in its place. A bad header,
 * an entry past the end, a missing tag or a value above 32 bits throws ImageIOException code 7.
 */
#include "platform/TiffDirectoryPatch.h"

#include "platform/ImageIOException.h"
#include "platform/OutputFile.h"

#include <bit>
#include <cstring>

namespace {
constexpr uint16_t Short = 3;
constexpr uint16_t Long = 4;

[[noreturn]] void ThrowWriteError()
{
    throw ImageIOException(7);
}

template <typename T>
T ReadAt(const std::vector<unsigned char>& bytes, size_t at)
{
    // Every read is bounds-checked, so a directory offset or count taken from the file cannot read
    // past its end.
    if (at + sizeof(T) > bytes.size())
        ThrowWriteError();
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

template <typename T>
void WriteAt(std::vector<unsigned char>& bytes, size_t at, T value)
{
    // No bounds check here: positions come from entries the constructor confirmed end within the
    // file, so entry + 8 plus four bytes always fits.
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

uint32_t ToLong(uint64_t value)
{
    if (value > UINT32_MAX)
        ThrowWriteError();
    return uint32_t(value);
}
} // namespace

TiffDirectoryPatch::TiffDirectoryPatch(std::vector<unsigned char>& file)
    : file(file)
{
    const char* hostOrder = std::endian::native == std::endian::little ? "II" : "MM";
    if (file.size() < 8 || std::memcmp(file.data(), hostOrder, 2) != 0 || ReadAt<uint16_t>(file, 2) != 42)
        ThrowWriteError();
    const size_t directory = ReadAt<uint32_t>(file, 4);
    const uint16_t count = ReadAt<uint16_t>(file, directory);
    // Entry i lies at directory + 2 + 12 * i, so with the directory at 8 the second entry starts
    // at 22. If a tag repeats, the later entry wins.
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if (entry + 12 > file.size())
            ThrowWriteError();
        entries[ReadAt<uint16_t>(file, entry)] = entry;
    }
}

void TiffDirectoryPatch::SetNumber(uint16_t tag, uint32_t value)
{
    // For example, 65535 is stored as SHORT and 65536 as LONG.
    if (value <= UINT16_MAX)
        SetEntry(tag, Short, 1, value);
    else
        SetEntry(tag, Long, 1, value);
}

void TiffDirectoryPatch::SetLongs(uint16_t tag, const std::vector<uint64_t>& values, OutputFile& output)
{
    if (values.size() == 1) {
        SetEntry(tag, Long, 1, ToLong(values[0]));
        return;
    }
    std::vector<uint32_t> longs(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        longs[i] = ToLong(values[i]);
    // Pads the output to an even size so the array starts on a word boundary.
    if (output.Size() % 2 != 0)
        output.Append("", 1);
    const uint32_t at = ToLong(output.Size());
    output.Append(longs.data(), longs.size() * sizeof(uint32_t));
    // Throws if the array's end no longer fits a 32-bit offset, even though the bytes are already
    // appended.
    ToLong(output.Size());
    SetEntry(tag, Long, uint32_t(longs.size()), at);
}

void TiffDirectoryPatch::SetEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    const size_t entry = EntryOf(tag);
    WriteAt<uint16_t>(file, entry + 2, type);
    WriteAt<uint32_t>(file, entry + 4, count);
    // A single SHORT sits in the first two bytes of the value field.
    WriteAt<uint32_t>(file, entry + 8, 0);
    if (type == Short)
        WriteAt<uint16_t>(file, entry + 8, uint16_t(value));
    else
        WriteAt<uint32_t>(file, entry + 8, value);
}

size_t TiffDirectoryPatch::EntryOf(uint16_t tag) const
{
    const auto found = entries.find(tag);
    if (found == entries.end())
        ThrowWriteError();
    return found->second;
}
