#pragma once
// Key codes handed to controls by Graphics::HandleKey: space, the four arrows, the digits
// and the letters. The window layer translates its own key codes into these.

enum KeyCode : int
{
    kKeySpace = 0,
    kKeyUp = 1,
    kKeyDown = 2,
    kKeyLeft = 3,
    kKeyRight = 4,
    kKeyDigit0 = 5,   // digits 0-9 are 5-14
    kKeyLetterA = 15, // letters A-Z are 15-40
    kKeyLetterZ = 40,
};

// The code of digit d (0-9).
constexpr int DigitKey(int d)
{
    return kKeyDigit0 + d;
}
// The code of the capital letter c ('A'-'Z').
constexpr int LetterKey(char c)
{
    return kKeyLetterA + (c - 'A');
}
