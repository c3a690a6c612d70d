#pragma once

// Text in Kelvanor is single-byte Windows code page 1252, held in std::string. These are the
// comparisons, case mappings and conversions every list, dictionary and scanner relies on.

#include <string>
#include <string_view>

namespace kelvanor::core {

// The list comparison: a total order (two different strings never compare equal). Lower case
// sorts before upper case for the same letters, accented letters sit beside their base letter,
// "!" comes before digits, letters and "_", digits before letters. Returns <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);

// The case-insensitive variant for the sorts that ask for one; strings differing only in case
// compare equal.
int CompareTextNoCase(std::string_view a, std::string_view b);

// The first level of CompareText: strings whose primary weights differ at their first differing
// position compare as those weights do, whatever follows.
unsigned PrimaryWeight(char c);

// Upper- and lower-casing in code page 1252 (é->É, ÿ->Ÿ, œ->Œ; ß has no upper case and stays).
char UpperChar(char c);
char LowerChar(char c);
std::string UpperCase(std::string_view text);
void UpperCaseInPlace(std::string &text);
std::string LowerCase(std::string_view text);

// True for the letters of code page 1252 (A-Z, a-z, the accented letters, š, œ, ž, ƒ, ª, º...).
bool IsLetter(char c);

// Conversions at the edges: UTF-8 for the widgets, OEM code page 437 for the text dendrogram files.
// Characters without an equivalent become "?". The five bytes that code page 1252 leaves
// undefined travel through UTF-8 as the C1 controls of the same number, so nothing is lost.
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);
std::string OemToAnsi(std::string_view text);
std::string AnsiToOem(std::string_view text);

}  // namespace kelvanor::core
