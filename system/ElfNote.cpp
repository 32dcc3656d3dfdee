/*
 * Finds one note's description in a 64-bit little-endian ELF file without loading it. ReadElfNote
 * maps the whole file, and FindNote checks the identification bytes and walks the section header
 * table for note sections. FindInSection then walks the notes of each such section in turn.
 * ByteView wraps the mapping so that header and table offsets are checked against the file's size
 * before they are read.
 */
#include "system/ElfNote.h"

#include <QFile>

namespace {

// Sizes from the ELF64 layout: file header, section header, and a note's three 4-byte fields.
constexpr quint64 HeaderSize = 64;
constexpr quint64 SectionHeaderSize = 64;
constexpr quint64 NoteHeaderSize = 12;
constexpr quint32 NoteSectionType = 7;

// Bounds-checked little-endian reads from the mapped file.
class ByteView
{
public:
    ByteView(const uchar* data, quint64 size)
        : data(data)
        , size(size)
    {
    }

    // Written as length <= size - offset so that no sum can overflow: with size 100 and offset 90,
    // a length of 20 fails because 20 > 10.
    bool Holds(quint64 offset, quint64 length) const { return offset <= size && length <= size - offset; }

    quint64 Read(quint64 offset, int bytes) const
    {
        quint64 value = 0;
        // Builds the value from its last byte down, so bytes 34 12 read as 0x1234.
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | data[offset + i];
        return value;
    }

    QByteArray Bytes(quint64 offset, quint64 length) const
    {
        return QByteArray(reinterpret_cast<const char*>(data + offset), static_cast<qsizetype>(length));
    }

private:
    const uchar* data;
    quint64 size;
};

quint64 AlignUp(quint64 value, quint64 alignment)
{
    // AlignUp(5, 4) is 8 and AlignUp(8, 4) stays 8.
    return (value + alignment - 1) / alignment * alignment;
}

bool IsElf64LittleEndian(const ByteView& file)
{
    // The ident bytes 0x7f "ELF", then class 2 (64-bit) and data 1 (little-endian).
    return file.Holds(0, HeaderSize) && file.Bytes(0, 6) == QByteArray("\x7f"
                                                                       "ELF\x02\x01",
                                                                       6);
}

std::optional<QByteArray> FindInSection(const ByteView& file, quint64 offset, quint64 size, quint64 alignment,
                                        const QByteArray& name, quint32 type)
{
    const quint64 end = offset + size;
    for (quint64 note = offset; note + NoteHeaderSize <= end;) {
        const quint64 nameSize = file.Read(note, 4);
        const quint64 descriptionSize = file.Read(note + 4, 4);
        // A note is namesz, descsz and type, followed by the name and the description, each padded
        // up to the alignment.
        const quint64 description = note + NoteHeaderSize + AlignUp(nameSize, alignment);
        const quint64 next = description + AlignUp(descriptionSize, alignment);
        // A note running past its section's end ends the search in this section only; FindNote
        // goes on to the next section.
        if (next > end)
            return std::nullopt;
        // The name is compared with its terminating NUL included, which namesz counts.
        if (file.Read(note + 8, 4) == type && file.Bytes(note + NoteHeaderSize, nameSize) == name)
            return file.Bytes(description, descriptionSize);
        note = next;
    }
    return std::nullopt;
}

std::optional<QByteArray> FindNote(const ByteView& file, const QByteArray& owner, quint32 type)
{
    if (!IsElf64LittleEndian(file))
        return std::nullopt;
    // e_shoff, e_shentsize and e_shnum of the ELF64 header.
    const quint64 tableOffset = file.Read(0x28, 8);
    const quint64 entrySize = file.Read(0x3a, 2);
    const quint64 count = file.Read(0x3c, 2);
    // The whole section header table must lie inside the file, with entries of at least 64 bytes.
    if (entrySize < SectionHeaderSize || !file.Holds(tableOffset, entrySize * count))
        return std::nullopt;
    const QByteArray name = owner + '\0';
    for (quint64 i = 0; i < count; ++i) {
        const quint64 header = tableOffset + i * entrySize;
        // Type 7 is SHT_NOTE.
        if (file.Read(header + 4, 4) != NoteSectionType)
            continue;
        const quint64 offset = file.Read(header + 0x18, 8);
        const quint64 size = file.Read(header + 0x20, 8);
        // A note section that lies outside the file ends the whole search with none.
        if (!file.Holds(offset, size))
            return std::nullopt;
        // An sh_addralign of 8 means 8-byte padding; any other value is treated as 4.
        const quint64 alignment = file.Read(header + 0x30, 8) == 8 ? 8 : 4;
        if (auto description = FindInSection(file, offset, size, alignment, name, type))
            return description;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> ReadElfNote(const QString& path, const QByteArray& owner, quint32 type)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return std::nullopt;
    // The mapping lasts as long as file, which stays open in this scope through the search.
    const uchar* data = file.map(0, file.size());
    if (!data)
        return std::nullopt;
    return FindNote(ByteView(data, static_cast<quint64>(file.size())), owner, type);
}
