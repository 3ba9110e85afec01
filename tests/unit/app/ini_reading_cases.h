/*
 * Supplies one table of cfg.ini reading cases, rebuilt by value on each call, that two tests walk:
 * one hands each case's bytes to IniDocument, the other writes them to disk and asks
 * GetPrivateProfileStringA, and both compare against the same expected value. A failing case is
 * named by its rule text in the failure message. The platform test names each temporary file after
 * the case's position, so appending cases keeps those names unique.
 */
#pragma once
// How cfg.ini is read, as a table: each file, a section and key asked for,
// and what Windows' profile reader answers. The native test holds our reader
// to it; the Windows test holds GetPrivateProfileStringA to it as well, so
// the table is the platform's behaviour, not our guess.
#include <optional>
#include <string>
#include <vector>

namespace veltrin {

// One question put to a reader: the whole file, the section and key asked for, and the answer
// expected.
struct IniReadingCase {
  // A short label printed beside a failed expectation; it is not compared.
  const char* rule;
  // The raw file bytes, line breaks and any non-ASCII bytes included, exactly as written to disk.
  std::string file;
  // Asked with any letter case; "names ignore case" looks up PORT in a file that writes [port].
  const char* section;
  const char* key;
  // Compared with EXPECT_EQ, so an empty value and an absent key differ: "empty value" expects ""
  // while "absent key" expects std::nullopt.
  std::optional<std::string> value;  // nothing: the key is absent
};

inline std::vector<IniReadingCase> iniReadingCases() {
  // Quotes come off only as one matching pair around the trimmed value, so "\"9600" and "\"9600'"
  // stay whole. With duplicates the first key wins, and only the first section of a repeated name
  // is searched. A semicolon starts a comment only at the start of a line. CR, LF and CR LF each
  // end a line, and a missing final break still ends the last one.
  return {
      {"plain", "[Port]\r\nBaudRate=38400\r\n", "Port", "BaudRate", "38400"},
      {"double quotes are stripped", "[History]\r\nFilePath=\"D:\\pkg\\a.mub\"\r\n", "History", "FilePath",
       "D:\\pkg\\a.mub"},
      {"single quotes are stripped", "[Port]\r\nBaudRate='38400'\r\n", "Port", "BaudRate", "38400"},
      {"quotes inside blanks are stripped", "[Port]\r\nBaudRate =  \"9600\"  \r\n", "Port", "BaudRate", "9600"},
      {"unpaired quote stays", "[Port]\r\nBaudRate=\"9600\r\n", "Port", "BaudRate", "\"9600"},
      {"mixed quotes stay", "[Port]\r\nBaudRate=\"9600'\r\n", "Port", "BaudRate", "\"9600'"},
      {"a lone quote stays", "[Port]\r\nBaudRate=\"\r\n", "Port", "BaudRate", "\""},
      {"empty quotes give empty", "[Port]\r\nBaudRate=\"\"\r\n", "Port", "BaudRate", ""},
      {"inner quotes stay", "[Port]\r\nBaudRate=a\"b\"c\r\n", "Port", "BaudRate", "a\"b\"c"},
      {"blanks and tabs around", "  [Port]  \r\n\t BaudRate \t=\t 51200 \t\r\n", "Port", "BaudRate", "51200"},
      {"names ignore case", "[port]\r\nbaudrate=4800\r\n", "PORT", "BAUDRATE", "4800"},
      {"empty value", "[Port]\r\nBaudRate=\r\n", "Port", "BaudRate", ""},
      {"blank value", "[Port]\r\nBaudRate=   \r\n", "Port", "BaudRate", ""},
      {"absent key", "[Port]\r\nBaudRate=1\r\n", "Port", "Other", std::nullopt},
      {"absent section", "[Port]\r\nBaudRate=1\r\n", "History", "BaudRate", std::nullopt},
      {"key of another section", "[A]\r\nk=1\r\n[B]\r\nj=2\r\n", "B", "k", std::nullopt},
      {"first of duplicate keys", "[Port]\r\nBaudRate=9600\r\nBaudRate=4800\r\n", "Port", "BaudRate", "9600"},
      {"duplicate section: first", "[Port]\r\nBaudRate=9600\r\n[Port]\r\nBaudRate=4800\r\n", "Port", "BaudRate",
       "9600"},
      {"duplicate section: only the first is searched", "[Port]\r\nX=1\r\n[Port]\r\nBaudRate=4800\r\n", "Port",
       "BaudRate", std::nullopt},
      {"semicolon line is no comment of the key", "[Port]\r\n;BaudRate=9600\r\nBaudRate=4800\r\n", "Port",
       "BaudRate", "4800"},
      {"commented key is absent", "[Port]\r\n;BaudRate=9600\r\n", "Port", "BaudRate", std::nullopt},
      {"semicolon after a value is part of it", "[ImportHistory]\r\nCount=5 ; note\r\n", "ImportHistory", "Count",
       "5 ; note"},
      {"no final line break", "[ImportHistory]\r\nCount=25", "ImportHistory", "Count", "25"},
      {"LF line breaks", "[Port]\nBaudRate=19200\n[ImportHistory]\nCount=3\n", "ImportHistory", "Count", "3"},
      {"CR line breaks", "[Port]\rBaudRate=19200\r[ImportHistory]\rCount=3\r", "ImportHistory", "Count", "3"},
      {"blank lines", "\r\n\r\n[Port]\r\n\r\nBaudRate=57600\r\n\r\n", "Port", "BaudRate", "57600"},
      {"equals sign in the value", "[History]\r\nFilePath=a=b\r\n", "History", "FilePath", "a=b"},
      {"blanks inside the key name", "[Port]\r\nBaud Rate=1\r\n", "Port", "Baud Rate", "1"},
      {"GBK value", "[History]\r\nFilePath=D:\\\xC9\xFD\xBC\xB6\\\xB0\xFC.mub\r\n", "History", "FilePath",
       "D:\\\xC9\xFD\xBC\xB6\\\xB0\xFC.mub"},
      {"a full-width blank is kept", "[History]\r\nFilePath=\xB0\xFC\xA1\xA1\r\n", "History", "FilePath",
       "\xB0\xFC\xA1\xA1"},
      {"a trail byte 0x5D is no bracket", "[\x81\x5D]\r\nk=1\r\n", "\x81\x5D", "k", "1"},
      {"blanks inside brackets", "[ Port ]\r\nBaudRate=9600\r\n", "Port", "BaudRate", "9600"},
      {"text after the bracket", "[Port] x\r\nBaudRate=9600\r\n", "Port", "BaudRate", "9600"},
  };
}

}  // namespace veltrin
