/*
 * Validates text for display and produces two strings about the present machine and moment: its
 * host name and a local date and time with the offset from UTC. The text check walks the input one
 * UTF-8 sequence at a time and returns a phrase naming the first problem, or an empty string when
 * the text is acceptable. The time_t form of the date function works out the offset by comparing
 * local with UTC time, then leaves the formatting to the other form.
 */
#include "check/BoardIdentity.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kx::check {
namespace {

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 if invalid.
size_t utf8Sequence(std::string_view text, size_t i, char32_t* cp)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    // The sequence's length and the bits of its first byte.
    size_t len = 0;
    char32_t c = 0;
    // 0xC0 and 0xC1 could begin only overlong forms, and 0x80 to 0xBF only continue a sequence, so
    // none of them is accepted as a first byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    // Must precede the loop, which reads up to text[i + len - 1].
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // For E2 82 AC, c goes from 0x2 to 0x82 and then to 0x20AC.
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    *cp = c;
    return len;
}

} // namespace

std::string printableTextError(std::string_view text, size_t maxChars)
{
    if (text.empty()) return "is empty";
    size_t chars = 0;
    char32_t first = 0;
    char32_t last = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t len = utf8Sequence(text, i, &c);
        if (len == 0) return "is not UTF-8 text";
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF)
            return "contains a control character";
        if (chars == 0) first = c;
        last = c;
        ++chars;
        i += len;
    }
    // Only U+0020 needs testing, as a tab has already been refused as a control character. The
    // limit below counts code points, not bytes.
    if (first == ' ' || last == ' ') return "begins or ends with a blank";
    if (chars > maxChars) return "is longer than " + std::to_string(maxChars) + " characters";
    return {};
}

std::string hostName()
{
#ifdef _WIN32
    wchar_t wide[256];
    DWORD size = sizeof wide / sizeof wide[0];
    // On success size becomes the name's length without its terminator.
    if (!GetComputerNameExW(ComputerNameDnsHostname, wide, &size) || size == 0) return "unknown";
    char utf8[1024];
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), utf8, sizeof utf8, nullptr, nullptr);
    return n > 0 ? std::string(utf8, static_cast<size_t>(n)) : std::string("unknown");
#else
    // The zeroed array and the length one short keep the name terminated even when it is cut off.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
    return name;
#endif
}

std::string isoDateTime(const std::tm& local, long offsetSeconds)
{
    const char sign = offsetSeconds < 0 ? '-' : '+';
    // The sign is taken separately: -12600 seconds gives 210 minutes, printed as -03:30.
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
    // Across New Year tm_yday jumps by a whole year, so the year decides: local 01:00 on 1 January
    // against 23:00 UTC gives 86400 - 22 * 3600 = 7200 seconds.
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    const long offset = days * 86400 + (local.tm_hour - utc.tm_hour) * 3600L + (local.tm_min - utc.tm_min) * 60L +
                        (local.tm_sec - utc.tm_sec);
    return isoDateTime(local, offset);
}

} // namespace kx::check
