// RFC 6455 frames as the WinHTTP stand-in writes and reads them: client frames
// masked with a fresh key in the minimal length form; server frames checked
// before a byte of their payload is taken.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace yat::platform::websocket {

enum class Opcode : std::uint8_t { continuation = 0, text = 1, binary = 2, close = 8, ping = 9, pong = 10 };

inline constexpr std::string_view accept_guid = "258EAFA5-E914-47DA-95CA-C5AB0DC11B85";

// A fresh 16-byte key, Base64: the "Sec-WebSocket-Key" of one handshake.
std::string random_handshake_key();
// Base64(SHA-1(key + GUID)): the "Sec-WebSocket-Accept" a server must answer.
std::string expected_accept(std::string_view key);

// One client frame, masked with a fresh random key.
std::string client_frame(Opcode opcode, bool fin, std::span<const std::uint8_t> payload);

struct FrameHeader {
    bool fin = false;
    Opcode opcode = Opcode::continuation;
    std::uint64_t length = 0;
    std::size_t size = 0;  // bytes of the header itself
};

enum class HeaderStatus : std::uint8_t { incomplete, ok, breach };

// Reads the header at the front of `bytes`. A breach: RSV bits, a mask, an unknown
// opcode, a control frame that is not FIN or over 125 bytes, a 64-bit length with
// its top bit set.
HeaderStatus read_server_header(std::string_view bytes, FrameHeader& into);

}  // namespace yat::platform::websocket
