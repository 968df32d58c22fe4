// Base64 text of the credentials carried in LANDAP requests: the standard
// alphabet ("+" and "/"), "=" padding, no line breaks.
#pragma once

// Writes the Base64 text of `length` bytes of `data` to `out`, followed by a
// NUL, and returns the number of characters (NUL not counted). `out` must
// hold 4 * ceil(length / 3) + 1 bytes. A length of 0 gives the empty text;
// a null `data` is taken as empty, a null `out` writes nothing and gives 0.
int Base64_Encode(unsigned char* data, unsigned int length, unsigned char* out);

// Writes the bytes that `length` characters of Base64 `text` stand for to
// `out`, followed by a NUL, and returns the number of bytes (NUL not
// counted). Rules:
// - characters are taken in groups of four; a group is decoded only once it
//   has all four, so characters left over at the end produce nothing;
// - space, tab, CR and LF are skipped anywhere, and so is every other
//   character outside the alphabet and "=";
// - "=" in the third place gives one byte, in the fourth place two; "=" in
//   the first or second place counts as the digit 0;
// - a padded group ends the text: whatever follows it is ignored.
// Each group takes at least four of the `length` characters and gives at
// most three bytes, so `out` never receives more than (length / 4) * 3 + 1
// bytes, terminator included; that is the size it must hold. A null `text`
// is taken as empty, a null `out` writes nothing and gives 0.
int Base64_Decode(unsigned char* text, unsigned int length, unsigned char* out);
