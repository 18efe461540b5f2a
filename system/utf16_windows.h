// Windows keeps names and console text as UTF-16; the command keeps all its
// text as UTF-8. These convert between the two at the edge, where a name is
// handed to the system or text to a console.
#pragma once

#include <string>
#include <string_view>

// UTF-8 text as UTF-16. Bytes that are not UTF-8 become U+FFFD; the names the
// command holds all came from narrow() and are whole UTF-8.
std::wstring widen(std::string_view utf8);

// UTF-16 text as UTF-8 into `utf8`. False when it holds an unpaired
// surrogate, which UTF-8 cannot carry; `utf8` then has U+FFFD in its place,
// for showing the text, never for naming a file.
bool narrow(std::wstring_view utf16, std::string& utf8);
