#pragma once

// The letter groups of the thesaurus file's packed texts: a byte from 128 to 252 stands for one
// of these groups, in this order; a byte below 128 is that character.

#include <array>
#include <string>
#include <string_view>

namespace kelvanor::dict {

inline constexpr std::array<std::string_view, 125> ThesaurusGroups = {
    "ATIO", "TION", "INGS", "FIED", "ABLE", "NESS", "LESS", "MENT", "SIVE", "TIVE", "ANCE", "IBLE",
    "IOUS", "ENCE", "TING", "[TO ", "RATI", "PRES", "OVER", "NATI", "NTER", "CONT", "STRA", "INTE",
    "EMEN", "COMP", "CTIO", "IST",  "ISM",  "ING",  "ERS",  "ERE",  "TIC",  "TER",  "FUL",  "OUS",
    "ATE",  "ITY",  "TED",  "BLE",  "IZE",  "TRY",  "IFY",  "ITE",  "NCE",  "ENT",  "ANT",  "ACK",
    "IVE",  "AVE",  "ERY",  "URE",  "INE",  "AND",  "ISH",  "EVE",  "OMP",  "ION",  "ESS",  "IER",
    "ARY",  "[A ",  "ICE",  "UCE",  "ISE",  "ES",   "TS",   "RS",   "DS",   "NS",   "AS",   "LL",
    "SS",   "TT",   "IL",   "AR",   "PP",   "AT",   "EL",   "IN",   "AI",   "RD",   "HE",   "ER",
    "RE",   "TH",   "SH",   "CH",   "HT",   "OO",   "ED",   "EE",   "EA",   "EI",   "IE",   "QU",
    "AL",   "LY",   "UN",   "OU",   "ET",   "EN",   "AN",   "ON",   "IC",   "OR",   "LE",   "TY",
    "US",   "CC",   "MM",   "TE",   "OL",   "LO",   "BE",   "DE",   "LT",   "TO",   "IS",   "TR",
    "CE",   "ST",   "IT",   "ID",   "DY"};

// Greedy packing: at each position the four-letter group that starts there, else a three-letter
// one, else a two-letter one, else the character itself.
std::string PackThesaurusText(std::string_view text);

// The inverse; bytes 253-255 (never written) unpack to nothing.
std::string UnpackThesaurusText(std::string_view packed);
// The same into `out` (replaced), so that a scan over many records reuses one buffer.
void UnpackThesaurusTextInto(std::string_view packed, std::string &out);

}  // namespace kelvanor::dict
