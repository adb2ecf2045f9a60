// Why a DLL that is there does not load: read from its import table and
// those of the DLLs it needs, on images made here, as Windows would find them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/maker/LoadFailure.h"
#include "driver/maker/PeImage.h"

using namespace kx::maker;

namespace {

// Little-endian, as PE fields are stored. It overwrites bytes in place, so the string must already
// reach at + 1; bits of v above the sixteenth are dropped.
void put16(std::string& b, size_t at, uint32_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A DLL's file as the linker lays it out: DOS stub, PE headers, one section
// that holds the import descriptors and the names they point at.
std::string peImage(uint16_t machine, const std::vector<std::string>& imports)
{
    // The 64-bit format has a longer optional header and another magic number, and its data
    // directories start 16 bytes later.
    const bool plus = machine == kMachineAmd64;
    // This puts the COFF header at 0x44 and the optional header at 0x58.
    const size_t pe = 0x40, coff = pe + 4, optional = coff + 20;
    // Headers and section table end at byte 368 at most, below the section's data at 0x200. An
    // address in the section becomes a file offset by taking off 0x1000 and adding 0x200.
    const uint32_t optionalSize = plus ? 240 : 224, sectionRva = 0x1000, raw = 0x200;
    std::string b(raw, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, pe);
    // The length is given because the literal holds zero bytes, at which a plain conversion would
    // stop after "PE".
    b.replace(pe, 4, std::string("PE\0\0", 4));
    put16(b, coff, machine);
    put16(b, coff + 2, 1);
    // The section table is found by skipping this many bytes from the start of the optional
    // header, so it must agree with the layout used below.
    put16(b, coff + 16, optionalSize);
    put16(b, optional, plus ? 0x20B : 0x10B);
    const size_t directories = optional + (plus ? 112 : 96);
    // The number of directory entries sits just before the first one; the import table is the
    // second entry, 8 bytes on.
    put32(b, directories - 4, 16);
    put32(b, directories + 8, sectionRva); // the import table
    // One descriptor of 20 bytes for each import and one more left all zero, which ends the list.
    std::string data((imports.size() + 1) * 20, '\0');
    for (size_t i = 0; i < imports.size(); ++i) {
        put32(data, 20 * i, 1);                                               // lookup table, not read
        // The size is taken before the name is appended, so it is where the name will start. With
        // two imports the descriptors fill 60 bytes and the first name lies at 0x103C;
        // "kxstandincard.dll" and its zero take 18, so the second lies at 0x104E.
        put32(data, 20 * i + 12, sectionRva + static_cast<uint32_t>(data.size())); // the name
        put32(data, 20 * i + 16, 1);                                          // thunks, not read
        data += imports[i] + '\0';
    }
    const size_t section = optional + optionalSize;
    put32(b, section + 8, static_cast<uint32_t>(data.size()));
    put32(b, section + 12, sectionRva);
    put32(b, section + 16, static_cast<uint32_t>(data.size()));
    put32(b, section + 20, raw);
    // The header string is exactly 0x200 bytes long, so the data lands at the file offset written
    // into the section header.
    return b + data;
}

TEST(PeImage, ReadsTheMachineAndTheImportedDllsInOrder)
{
    const struct {
        uint16_t machine;
        std::vector<std::string> imports;
    } cases[] = {
        {kMachineI386, {"kxstandincard.dll", "KERNEL32.dll", "msvcrt.dll"}},
        {kMachineAmd64, {"KERNEL32.dll"}},
        {kMachineI386, {}},
    };
    for (const auto& c : cases) {
        const auto image = readPeImage(peImage(c.machine, c.imports));
        // Has to stop the test, as the next lines dereference the result.
        ASSERT_TRUE(image) << c.machine;
        EXPECT_EQ(image->machine, c.machine);
        EXPECT_EQ(image->imports, c.imports);
    }
}

TEST(PeImage, CutOrForeignBytesAreNoImageAndAreReadSafely)
{
    // The loop stops before the cut that would lose just the final zero byte, since that one
    // leaves the last name's letters whole.
    const std::string whole = peImage(kMachineI386, {"kxstandincard.dll", "KERNEL32.dll"});
    // Every cut short of the last name's end loses a header, a descriptor or a name.
    for (size_t n = 0; n + 1 < whole.size(); ++n) EXPECT_FALSE(readPeImage(whole.substr(0, n))) << n;
    // The literal is split because E is a hex digit and would otherwise be read as part of the \x
    // escape.
    EXPECT_FALSE(readPeImage("\x7f" "ELF not a Windows DLL"));
    std::string badOffset = whole;
    // Adding a header's size to this offset in 32 bits would wrap round to a small one that looks
    // valid.
    put32(badOffset, 0x3C, 0xFFFFFFF0);
    EXPECT_FALSE(readPeImage(badOffset));
}

// The folders as the loader would see them: file name -> its bytes.
struct Folders {
    // Lookups here and in the system list compare names exactly, case included.
    std::map<std::string, std::string> files;
    std::vector<std::string> system{"KERNEL32.dll", "msvcrt.dll"};

    // The callbacks hold a pointer to this object, so it must outlive the search it returns.
    DllSearch search() const
    {
        DllSearch s;
        s.resolvedBySystem = [this](const std::string& n) {
            for (const std::string& d : system)
                if (d == n) return true;
            // True when the name starts with the prefix; these names count as resolved without
            // being in the list.
            return n.rfind("api-ms-", 0) == 0;
        };
        // An empty path means the file is in none of the folders.
        s.locate = [this](const std::string& n) { return files.count(n) ? "C:\\bench\\" + n : std::string(); };
        s.read = [this](const std::string& path) -> std::optional<std::string> {
            // Takes the name after the last backslash; without one, npos + 1 is 0 and the whole
            // string is used.
            const auto f = files.find(path.substr(path.rfind('\\') + 1));
            if (f == files.end()) return std::nullopt;
            return f->second;
        };
        return s;
    }
};

TEST(LoadFailure, NamesTheMissingOrWrongWidthDllThroughTheImports)
{
    using Cause = LoadFailure::Cause;
    const std::string i386Card = peImage(kMachineI386, {"kxstandincard.dll", "KERNEL32.dll"});
    // The dependency is the DLL at fault and neededBy the one that imports it, which is not always
    // the file asked for: in the third case it is kxstandincard.dll. When the file itself has the
    // wrong width, it is the dependency and nothing needs it. In the cycle the two files import
    // each other, and the diagnosis must still come to an end.
    const struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        Cause cause;
        std::string dependency, neededBy;
    } cases[] = {
        {"the file nowhere", {}, Cause::NotFound, "", ""},
        {"its own dependency missing", {{"SlotScan.DLL", i386Card}}, Cause::DependencyMissing, "kxstandincard.dll",
         "SlotScan.DLL"},
        {"a dependency's dependency missing",
         {{"SlotScan.DLL", i386Card},
          {"kxstandincard.dll", peImage(kMachineI386, {"api-ms-win-crt-heap-l1-1-0.dll", "vendorio.dll"})}},
         Cause::DependencyMissing, "vendorio.dll", "kxstandincard.dll"},
        {"the file 64-bit", {{"SlotScan.DLL", peImage(kMachineAmd64, {"KERNEL32.dll"})}}, Cause::NotThirtyTwoBit,
         "SlotScan.DLL", ""},
        {"a dependency 64-bit",
         {{"SlotScan.DLL", i386Card}, {"kxstandincard.dll", peImage(kMachineAmd64, {})}}, Cause::NotThirtyTwoBit,
         "kxstandincard.dll", "SlotScan.DLL"},
        {"all there, in a cycle",
         {{"SlotScan.DLL", i386Card}, {"kxstandincard.dll", peImage(kMachineI386, {"SlotScan.DLL"})}},
         Cause::Unknown, "", ""},
        {"no image at all", {{"SlotScan.DLL", "garbage"}}, Cause::Unknown, "", ""},
    };
    for (const Case& c : cases) {
        Folders folders;
        folders.files = c.files;
        const LoadFailure f = diagnoseLoadFailure("SlotScan.DLL", folders.search());
        EXPECT_EQ(f.cause, c.cause) << c.what;
        EXPECT_EQ(f.dependency, c.dependency) << c.what;
        EXPECT_EQ(f.neededBy, c.neededBy) << c.what;
        // The path is that of the file asked for, even when the fault lies in one of its
        // dependencies.
        EXPECT_EQ(f.found, c.cause == Cause::NotFound ? "" : "C:\\bench\\SlotScan.DLL") << c.what;
    }
}

} // namespace
