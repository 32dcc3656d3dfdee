#include "platform/TiffEntryAddition.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <map>

namespace {
using RawEntry = std::array<unsigned char, 12>;

template <typename T>
T ReadAt(const std::vector<unsigned char>& bytes, size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

template <typename T>
void Append(std::vector<unsigned char>& bytes, T value)
{
    const auto* from = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), from, from + sizeof(T));
}

// Values and directories start on a word boundary.
void AlignToWord(std::vector<unsigned char>& bytes)
{
    if (bytes.size() % 2 != 0)
        bytes.push_back(0);
}

// The position of the first directory, or 0 when the bytes are no classic TIFF in host order
// whose first directory lies within them.
size_t FirstDirectory(const std::vector<unsigned char>& file)
{
    const char* hostOrder = std::endian::native == std::endian::little ? "II" : "MM";
    if (file.size() < 8 || std::memcmp(file.data(), hostOrder, 2) != 0 || ReadAt<uint16_t>(file, 2) != 42)
        return 0;
    const size_t directory = ReadAt<uint32_t>(file, 4);
    if (directory < 8 || directory + 2 > file.size() ||
        directory + 2 + 12 * size_t(ReadAt<uint16_t>(file, directory)) + 4 > file.size())
        return 0;
    return directory;
}

// The bytes an entry's value takes by its field type and count; 0 for an unknown type.
size_t ValueSize(const TiffEntry& entry)
{
    static constexpr std::array<size_t, 13> typeSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return entry.type < typeSizes.size() ? typeSizes[entry.type] * entry.count : 0;
}

// The entry with its value inside it, or appended to the file with the entry pointing there.
// The value holds at least the size its type and count call for, which is not 0.
RawEntry MakeEntry(std::vector<unsigned char>& file, const TiffEntry& entry)
{
    RawEntry raw {};
    std::memcpy(raw.data(), &entry.tag, 2);
    std::memcpy(raw.data() + 2, &entry.type, 2);
    std::memcpy(raw.data() + 4, &entry.count, 4);
    const size_t size = ValueSize(entry);
    if (size <= 4) {
        std::memcpy(raw.data() + 8, entry.value.data(), size);
        return raw;
    }
    AlignToWord(file);
    const uint32_t offset = uint32_t(file.size());
    std::memcpy(raw.data() + 8, &offset, 4);
    file.insert(file.end(), entry.value.begin(), entry.value.begin() + std::ptrdiff_t(size));
    return raw;
}
} // namespace

void AddTiffEntries(std::vector<unsigned char>& file, const std::vector<TiffEntry>& entries)
{
    const size_t directory = FirstDirectory(file);
    if (directory == 0 || entries.empty())
        return;
    std::map<uint16_t, RawEntry> all;
    const size_t count = ReadAt<uint16_t>(file, directory);
    for (size_t i = 0; i < count; ++i) {
        RawEntry raw;
        std::memcpy(raw.data(), file.data() + directory + 2 + 12 * i, raw.size());
        all[ReadAt<uint16_t>(file, directory + 2 + 12 * i)] = raw;
    }
    const uint32_t next = ReadAt<uint32_t>(file, directory + 2 + 12 * count);
    for (const TiffEntry& entry : entries) {
        const size_t size = ValueSize(entry);
        if (!all.contains(entry.tag) && size > 0 && entry.value.size() >= size)
            all[entry.tag] = MakeEntry(file, entry);
    }

    AlignToWord(file);
    const uint32_t moved = uint32_t(file.size());
    Append<uint16_t>(file, uint16_t(all.size()));
    for (const auto& [tag, raw] : all)
        file.insert(file.end(), raw.begin(), raw.end());
    Append<uint32_t>(file, next);
    std::memcpy(file.data() + 4, &moved, 4);
}
