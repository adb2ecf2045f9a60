/*
 * Reads the headers of a PE file straight from its bytes: DOS header, COFF header, optional
 * header, section table, then import table, since the earlier ones give the positions and sizes
 * needed for the later. Reader checks each offset against the bytes and answers nullopt outside
 * them, which the parser passes on as its own nullopt. Addresses in the import table are those of
 * the loaded image, so fileOffset first turns them into positions in the file.
 */
#include "driver/maker/PeImage.h"

#include <algorithm>

namespace kx::maker {
namespace {

// Little-endian reads that fail outside the bytes.
struct Reader {
    std::string_view bytes;

    // The offset is subtracted from the size, not added to n, so that a huge one cannot wrap. With
    // 10 bytes, at 8 and n 4 compare 4 with 2 and fail.
    bool has(size_t at, size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
    std::optional<uint32_t> u16(size_t at) const
    {
        if (!has(at, 2)) return std::nullopt;
        return static_cast<uint32_t>(byte(at) | byte(at + 1) << 8);
    }
    std::optional<uint32_t> u32(size_t at) const
    {
        if (!has(at, 4)) return std::nullopt;
        return static_cast<uint32_t>(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16) |
               static_cast<uint32_t>(byte(at + 3)) << 24;
    }
    // A NUL-ended name of at most 260 bytes.
    std::optional<std::string> name(size_t at) const
    {
        for (size_t n = 0; n < 260 && has(at, n + 1); ++n)
            if (bytes[at + n] == '\0') return std::string(bytes.substr(at, n));
        return std::nullopt;
    }

private:
    // Through unsigned char, or a byte such as 0x90 could be sign-extended to 0xFFFFFF90.
    uint32_t byte(size_t at) const { return static_cast<unsigned char>(bytes[at]); }
};

struct Section {
    uint32_t address, size, fileOffset, fileSize;
};

// The file offset of a relative virtual address.
std::optional<size_t> fileOffset(const std::vector<Section>& sections, uint32_t rva)
{
    for (const Section& s : sections) {
        const uint32_t span = std::max(s.size, s.fileSize);
        // The first test keeps the subtraction from wrapping. With address 0x2000, fileSize 0x200
        // and fileOffset 0x600, 0x2010 gives 0x610, but 0x2200 has no bytes in the file.
        if (rva >= s.address && rva - s.address < span && rva - s.address < s.fileSize)
            return size_t{s.fileOffset} + (rva - s.address);
    }
    return std::nullopt;
}

} // namespace

std::optional<PeImage> readPeImage(std::string_view bytes)
{
    const Reader r{bytes};
    if (r.u16(0) != 0x5A4D) return std::nullopt; // "MZ"
    const auto pe = r.u32(0x3C);
    if (!pe || r.u32(*pe) != 0x00004550) return std::nullopt; // "PE\0\0"
    const size_t coff = size_t{*pe} + 4;
    const auto machine = r.u16(coff), sectionCount = r.u16(coff + 2), optionalSize = r.u16(coff + 16);
    if (!machine || !sectionCount || !optionalSize) return std::nullopt;
    PeImage image;
    image.machine = static_cast<uint16_t>(*machine);

    const size_t optional = coff + 20;
    const auto magic = r.u16(optional);
    // The data directories follow the fields of PE32 or PE32+; the import
    // table is the second.
    size_t directories = 0;
    if (magic == 0x10B) directories = optional + 96;
    else if (magic == 0x20B) directories = optional + 112;
    else return std::nullopt;
    // The count is the last field before the directories. Each directory takes 8 bytes, so the
    // second begins at directories + 8.
    const auto directoryCount = r.u32(directories - 4);
    if (!directoryCount) return std::nullopt;
    if (*directoryCount < 2) return image; // no import table
    const auto importRva = r.u32(directories + 8);
    if (!importRva) return std::nullopt;

    std::vector<Section> sections;
    // Placed by the header's stated size, because the number of directories varies.
    const size_t table = optional + *optionalSize;
    for (size_t i = 0; i < *sectionCount; ++i) {
        const size_t at = table + 40 * i;
        const auto size = r.u32(at + 8), address = r.u32(at + 12), fileSize = r.u32(at + 16), offset = r.u32(at + 20);
        if (!size || !address || !fileSize || !offset) return std::nullopt;
        sections.push_back({*address, *size, *offset, *fileSize});
    }
    if (*importRva == 0) return image;

    const auto first = fileOffset(sections, *importRva);
    if (!first) return std::nullopt;
    // Import descriptors of 20 bytes, up to one of zeros; the name's address is the fourth field.
    for (size_t at = *first;; at += 20) {
        const auto lookup = r.u32(at), nameRva = r.u32(at + 12), thunks = r.u32(at + 16);
        if (!lookup || !nameRva || !thunks) return std::nullopt;
        // Running out of bytes before this entry of zeros gives nullopt, not a partial list.
        if (*lookup == 0 && *nameRva == 0 && *thunks == 0) break;
        const auto nameAt = fileOffset(sections, *nameRva);
        const auto name = nameAt ? r.name(*nameAt) : std::nullopt;
        if (!name) return std::nullopt;
        image.imports.push_back(*name);
        if (image.imports.size() > 4096) return std::nullopt; // no real DLL imports so many
    }
    return image;
}

} // namespace kx::maker
