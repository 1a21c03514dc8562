// KeyText, the text of one keyboard poll: empty, one character, or
// character 0 followed by a scan code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace console {

class KeyText {
public:
    constexpr KeyText() = default;
    static constexpr KeyText character(std::uint8_t code) { return KeyText(1, code, 0); }
    static constexpr KeyText extended(std::uint8_t scan) { return KeyText(2, 0, scan); }

    constexpr bool empty() const { return length_ == 0; }
    constexpr std::size_t size() const { return length_; }
    constexpr std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes_.data()), length_};
    }
    // Compared with the whole text, so a two-character text never equals a
    // one-character one.
    friend bool operator==(const KeyText& a, std::string_view b) { return a.view() == b; }
    friend constexpr bool operator==(const KeyText&, const KeyText&) = default;

private:
    constexpr KeyText(std::uint8_t length, std::uint8_t first, std::uint8_t second)
        : length_(length), bytes_{first, second} {}
    std::uint8_t length_ = 0;
    std::array<std::uint8_t, 2> bytes_{};
};

}  // namespace console
