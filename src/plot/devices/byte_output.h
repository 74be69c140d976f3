// Byte-level output shared by the file drivers: little-endian record fields
// (EMF), big-endian numbers and single bytes (impress), PCL commands, and the
// transposition of a 1-bit band into printer lines (LaserJet and impress).
#pragma once

#include <cstdint>

struct page_state;

// Stores v as 4 (2) little-endian bytes at p and returns the byte after them.
unsigned char* put_le32(unsigned char* p, std::int32_t v);
unsigned char* put_le16(unsigned char* p, std::uint16_t v);

// Writes one byte, or v as a 16-bit big-endian number, to the page's output.
void write_byte(page_state& pg, unsigned char b);
void write_be16(page_state& pg, unsigned v);

// Writes a PCL command made from a printf format holding one %d.
void write_pcl_command(page_state& pg, const char* format, int value);

// The 8 printer lines of a 1-bit band: line c (at lines + c * stride) gets,
// for every landscape row j below count whose band byte has band column c
// (bit 0x80 >> c) set, bit j: byte j / 8, mask 0x80 >> (j % 8). The lines
// must be zero and hold at least (count + 7) / 8 bytes each.
void transpose_band(const unsigned char* band, int count, unsigned char* lines, int stride);
