#pragma once
// Reads a fuzz input as a stream of little-endian values. Reading past the end yields
// zeros, so a harness decodes any input, however short, into a whole run of operations.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class FuzzBytes
{
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(U8()) << (8 * i);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    double F64()
    {
        uint64_t bits = U32();
        bits |= static_cast<uint64_t>(U32()) << 32;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    // Small signed numbers most of the time (-2..9), any 32-bit value sometimes.
    int32_t Index() { return (U8() & 0x80) ? I32() : static_cast<int32_t>(U8() % 12) - 2; }
    // The next n bytes, or as many as are left.
    std::vector<uint8_t> Take(size_t n)
    {
        n = std::min(n, size_ - pos_);
        std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }

    // Harnesses reuse one instance across inputs (making one costs more than most inputs)
    // and bring it back to a fixed state before each; an input still gets a new instance
    // when its first byte is 0xA5 (one input in 256; not 0 or 0xFF, which mutations make
    // far more often), so that a new instance's paths stay covered. Reads that byte.
    bool WantsNewInstance() { return U8() == 0xA5; }
    // The reused instance (anything with Renew and Reset) made ready for this input.
    template <typename Instance> void Prepare(Instance& instance)
    {
        if (WantsNewInstance())
            instance.Renew();
        else
            instance.Reset();
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0; // never beyond size_
};
