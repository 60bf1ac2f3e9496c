/*
 * Builds the frames a client sends and parses the headers of those a server sends, keeping no
 * state between calls. client_frame puts header, mask and masked payload into one string, while
 * read_server_header looks at the header alone and leaves the payload to its caller. Masks and
 * handshake keys both come from random_bytes, which ends the process if the draw fails.
 */
#include "winhttp/websocket_frames.hpp"

#include <openssl/rand.h>

#include <cstdlib>

#include "yat/web/codecs.hpp"

namespace yat::platform::websocket {
namespace {

template <std::size_t N>
std::array<std::uint8_t, N> random_bytes() {
    std::array<std::uint8_t, N> out{};
    // A failed draw would make keys guessable; there is no safe way on.
    if (RAND_bytes(out.data(), static_cast<int>(N)) != 1) std::abort();
    return out;
}

bool is_known(std::uint8_t opcode) {
    // 3 to 7 and 11 to 15 are reserved by the protocol.
    return opcode <= 2 || (opcode >= 8 && opcode <= 10);
}

}  // namespace

std::string random_handshake_key() {
    const auto key = random_bytes<16>();
    return yat::web::base64_encode(std::span<const std::uint8_t>(key));
}

std::string expected_accept(std::string_view key) {
    std::string text(key);
    text += accept_guid;
    const std::vector<std::uint8_t> sha1 = yat::web::digest(yat::web::DigestKind::Sha1, text);
    return yat::web::base64_encode(std::span<const std::uint8_t>(sha1));
}

std::string client_frame(Opcode opcode, bool fin, std::span<const std::uint8_t> payload) {
    std::string frame;
    // 14 is the longest header: 2 bytes, 8 of extended length and 4 of mask.
    frame.reserve(payload.size() + 14);
    frame.push_back(static_cast<char>((fin ? 0x80 : 0) | static_cast<std::uint8_t>(opcode)));
    const std::uint64_t n = payload.size();
    // The 0x80 bit marks the frame as masked. A payload of 300 bytes gives 0xFE 0x01 0x2C, and one
    // of 65536 takes the eight-byte form.
    if (n <= 125) {
        frame.push_back(static_cast<char>(0x80 | n));
    } else if (n <= 0xFFFF) {
        frame.push_back(static_cast<char>(0x80 | 126));
        frame.push_back(static_cast<char>(n >> 8));
        frame.push_back(static_cast<char>(n & 0xFF));
    } else {
        frame.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((n >> shift) & 0xFF));
    }
    const auto mask = random_bytes<4>();
    frame.append(reinterpret_cast<const char*>(mask.data()), mask.size());
    for (std::size_t i = 0; i < payload.size(); ++i) frame.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
    return frame;
}

HeaderStatus read_server_header(std::string_view bytes, FrameHeader& into) {
    if (bytes.size() < 2) return HeaderStatus::incomplete;
    // Through uint8_t first, since a signed char of 0x80 or more would widen to a negative number.
    const auto b0 = static_cast<std::uint8_t>(bytes[0]);
    const auto b1 = static_cast<std::uint8_t>(bytes[1]);
    const std::uint8_t opcode = b0 & 0x0F;
    if ((b0 & 0x70) != 0 || (b1 & 0x80) != 0 || !is_known(opcode)) return HeaderStatus::breach;
    const bool fin = (b0 & 0x80) != 0;
    const bool control = opcode >= 8;
    std::uint64_t length = b1 & 0x7F;
    std::size_t size = 2;
    if (length == 126) {
        // Incomplete leaves `into` untouched; the caller tries again from the same first byte once
        // more has arrived.
        if (bytes.size() < 4) return HeaderStatus::incomplete;
        length = (std::uint64_t{static_cast<std::uint8_t>(bytes[2])} << 8) | static_cast<std::uint8_t>(bytes[3]);
        size = 4;
    } else if (length == 127) {
        if (bytes.size() < 10) return HeaderStatus::incomplete;
        length = 0;
        for (std::size_t i = 2; i < 10; ++i) length = (length << 8) | static_cast<std::uint8_t>(bytes[i]);
        if ((length >> 63) != 0) return HeaderStatus::breach;
        size = 10;
    }
    if (control && (!fin || length > 125)) return HeaderStatus::breach;
    // 0x82 0x7E 0x01 0x2C reads as a final binary frame of 300 bytes with a header of 4. The
    // payload need not be there yet.
    into = {fin, static_cast<Opcode>(opcode), length, size};
    return HeaderStatus::ok;
}

}  // namespace yat::platform::websocket
