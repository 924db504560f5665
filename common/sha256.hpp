// SHA-256 (FIPS 180-4), for checking that a stored picture's name is its content's hash.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace movra {

class Sha256 {
public:
    Sha256();
    void add(std::string_view bytes);
    // The digest of everything added; the object is spent afterwards.
    std::array<std::uint8_t, 32> finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> block_{};
    std::size_t blockUsed_ = 0;
    std::uint64_t length_ = 0;  // bytes added
};

// The digest of `bytes` in 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace movra
