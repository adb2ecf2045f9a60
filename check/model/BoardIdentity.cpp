#include "check/model/BoardIdentity.h"

#include "check/base/Escape.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kx::check {
namespace {

// Characters Unicode sets aside as never to be exchanged: U+FDD0..U+FDEF and
// the last two of every plane (U+FFFE, U+FFFF, U+1FFFE, ...).
bool isNoncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

// Marks that turn the order text is shown in: a serial could read as another.
bool isBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Characters that show as nothing (zero-width space, joiners, the word
// joiner and the invisible operators, the byte-order mark, the soft hyphen):
// "KX-01" with one inside reads as "KX-01" and is another serial.
bool isInvisibleFormat(char32_t c)
{
    return (c >= 0x200B && c <= 0x200D) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF || c == 0x00AD;
}

// Unicode's blanks, ASCII's and the others (no-break, ideographic, ...).
bool isBlank(char32_t c)
{
    return c == ' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

} // namespace

Sentence printableTextError(std::string_view text, size_t maxChars)
{
    if (text.empty()) return Sentence(KX_TEXT("is empty"));
    size_t chars = 0;
    char32_t first = 0;
    char32_t last = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t len = utf8Sequence(text, i, &c);
        if (len == 0) return Sentence(KX_TEXT("is not UTF-8 text"));
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
            return Sentence(KX_TEXT("contains a control character"));
        if (isNoncharacter(c)) return Sentence(KX_TEXT("contains a noncharacter"));
        if (isBidiControl(c)) return Sentence(KX_TEXT("contains a bidirectional control"));
        if (isInvisibleFormat(c)) return Sentence(KX_TEXT("contains an invisible character"));
        if (chars == 0) first = c;
        last = c;
        ++chars;
        i += len;
    }
    if (isBlank(first) || isBlank(last)) return Sentence(KX_TEXT("begins or ends with a blank"));
    if (chars > maxChars) return Sentence(KX_TEXT("is longer than {count} characters"), {{"count", std::to_string(maxChars)}});
    return {};
}

std::string hostName()
{
#ifdef _WIN32
    wchar_t wide[256];
    DWORD size = sizeof wide / sizeof wide[0];
    if (!GetComputerNameExW(ComputerNameDnsHostname, wide, &size) || size == 0) return "unknown";
    char utf8[1024];
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), utf8, sizeof utf8, nullptr, nullptr);
    return n > 0 ? std::string(utf8, static_cast<size_t>(n)) : std::string("unknown");
#else
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
    return name;
#endif
}

std::string isoDateTime(const std::tm& local, long offsetSeconds)
{
    const char sign = offsetSeconds < 0 ? '-' : '+';
    const long off = std::labs(offsetSeconds) / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, off / 60, off % 60);
    return buf;
}

std::string isoDateTime(std::time_t t)
{
    std::tm local{};
    std::tm utc{};
#ifdef _WIN32
    localtime_s(&local, &t);
    gmtime_s(&utc, &t);
#else
    localtime_r(&t, &local);
    gmtime_r(&t, &utc);
#endif
    // The two broken-down times of one moment differ by the zone's offset,
    // at most a day apart (and so at most a year).
    long days = local.tm_yday - utc.tm_yday;
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    const long offset = days * 86400 + (local.tm_hour - utc.tm_hour) * 3600L + (local.tm_min - utc.tm_min) * 60L +
                        (local.tm_sec - utc.tm_sec);
    return isoDateTime(local, offset);
}

} // namespace kx::check
