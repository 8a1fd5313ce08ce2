// The host's check of table and column names before they reach the plug-in:
// a name goes into the generated file as part of C identifiers, in comments
// and in string literals, so it must be made of bytes that a C99 compiler
// with warnings as errors takes there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvenda {

// The code point of the UTF-8 sequence at `at` of `text`, with its length in
// `size`; false when the bytes there are no well-formed UTF-8 (overlong
// forms and surrogates included).
bool decode_utf8(const std::string& text, std::size_t at, std::uint32_t& code, std::size_t& size);

// U+061C, U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069: they can
// make text show in another order than it is read.
bool is_bidirectional_control(std::uint32_t code);

// Why `name` cannot be part of a C identifier and of C text: it is empty, it
// holds a control character, bytes that are not UTF-8, a character that is
// no letter a C99 compiler takes in an identifier (U+00A0), a bidirectional
// control (U+202E).
// Empty when the name is fit.
std::string identifier_problem(const std::string& name);

// `name` for a message: control characters, bytes that are not UTF-8 and
// characters outside printable ASCII and the letters above as \xNN or
// \uNNNN escapes; cut as cut_name() cuts.
std::string printable_name(const std::string& name);

}  // namespace corvenda
