#pragma once
// What the honest phone of fuzz_phone_shell answers for each register.

namespace chroma::fuzz {

inline unsigned phoneByte(unsigned reg) {
    return (reg * 37u + 11u) & 0xFFu;
}
inline unsigned phoneWord(unsigned reg) {
    return (reg * 4099u + 0x1234u) & 0xFFFFu;
}

}  // namespace chroma::fuzz
