#pragma once
// A four-character code (a plug-in or maker ID, a chunk ID) as hosts show it: its four
// bytes from the most significant, each byte outside printable ASCII shown as '?'.

#include <cstdint>
#include <string>

inline std::string FourCharText(std::uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}
