#pragma once

// Four ASCII characters packed into a signed 32-bit integer, the first character in the most
// significant byte: FourCharCode("CFbo") == 0x4346626F. Parameter keys and list values
// ('fiF1', 'CGad') are built this way. Evaluated at compile time, so a literal that is not
// four ASCII characters does not compile.
consteval int FourCharCode(const char (&text)[5])
{
    unsigned int code = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0 || c >= 0x80) {
            throw "a four-character code needs four ASCII characters";
        }
        code = (code << 8) | c;
    }
    return static_cast<int>(code);
}
