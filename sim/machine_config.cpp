/*
 * Turns "key=value" settings into changes to a MachineConfig. applySetting looks the key up in a
 * table built on first use, where each key maps to a small function that parses the value and
 * writes one field. The helpers text, number, flag and choice build most of those functions; a few
 * keys have hand-written ones. Values are read by parseNumber and parseText. Data-frame fault
 * names come from a single name table that both blockFaultNamed and blockFaultName read. A setting
 * that fails leaves the caller's config as it was.
 */
#include "sim/machine_config.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace veltrin::sim {

namespace {

// Returns the value of one hex digit in either case, or -1 for any other character; parseNumber
// relies on -1 to reject a character, and on the digit >= base check to keep a-f out of decimal
// numbers.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal, or hex after "0x"; a leading zero does not make it octal (the
// settings are written by people: unplugAt=010 means ten). Only "-" and
// digits: no spaces, no "+".
std::optional<int64_t> parseNumber(const std::string& value) {
  // Traced cases: "" and "-" have no digits and give nullopt; "0x" alone is too short to switch to
  // hex, so its 'x' fails as a decimal digit; "-0x10" stays decimal and fails the same way; "0x1F"
  // gives 31; "010" gives 10.
  size_t i = 0;
  const bool negative = !value.empty() && value[0] == '-';
  if (negative) i = 1;
  int base = 10;
  if (!negative && value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    base = 16;
    i = 2;
  }
  if (i >= value.size()) return std::nullopt;
  // No digit is accepted once n passes INT64_MAX/16, so n * base + digit can never overflow for
  // base 10 or 16. This also makes the largest accepted value a little below INT64_MAX, most
  // noticeably in decimal.
  constexpr int64_t kLimit = INT64_MAX / 16;
  int64_t n = 0;
  for (; i < value.size(); ++i) {
    const int digit = hexDigit(value[i]);
    if (digit < 0 || digit >= base || n > kLimit) return std::nullopt;
    n = n * base + digit;
  }
  return negative ? -n : n;
}

// Text with \xHH escapes (and \\ for a backslash).
std::optional<std::string> parseText(const std::string& value) {
  std::string out;
  // Walks the text once, copying plain characters and expanding escapes. For example "A\x00B"
  // gives the three bytes 'A', 0, 'B', and "\\" gives a single backslash.
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (i + 1 < value.size() && value[i + 1] == '\\') {
      out += '\\';
      ++i;
      continue;
    }
    // An escape needs four characters ("\x" and two hex digits) left in the text. A lone trailing
    // backslash, "\X41" or a short "\x4" all return nullopt, so the whole value is refused.
    if (i + 3 >= value.size() || value[i + 1] != 'x') return std::nullopt;
    const int high = hexDigit(value[i + 2]);
    const int low = hexDigit(value[i + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return out;
}

// The single spelling of every data-frame fault. blockFaultNamed reads it from name to value and
// blockFaultName from value to name, so adding a fault here makes it parseable and printable at
// once.
constexpr std::pair<const char*, BlockFault> kBlockFaultNames[] = {
    {"none", BlockFault::None},
    {"nak", BlockFault::Nak},
    {"noReply", BlockFault::NoReply},
    {"cancel", BlockFault::Cancel},
    {"eot", BlockFault::Eot},
    {"lostFrame", BlockFault::LostFrame},
    {"lostReply", BlockFault::LostReply},
    {"lateReply", BlockFault::LateReply},
    {"garbledReply", BlockFault::GarbledReply},
    {"duplicateReply", BlockFault::DuplicateReply},
};

std::optional<BlockFault> blockFaultNamed(const std::string& name) {
  for (const auto& [text, fault] : kBlockFaultNames) {
    if (name == text) return fault;
  }
  return std::nullopt;
}

using Apply = std::function<bool(MachineConfig&, const std::string&)>;

// Builds a setter for a plain string member, given as a pointer to member. The escapes are
// expanded before the string is stored, and a bad escape writes nothing.
Apply text(std::string MachineConfig::*field) {
  return [field](MachineConfig& c, const std::string& v) {
    auto t = parseText(v);
    if (!t) return false;
    c.*field = *t;
    return true;
  };
}

// Takes an accessor function instead of a member pointer so that it can reach nested fields such
// as faults.unplugAt; the captureless lambdas in the table convert to this pointer type. The range
// check runs on the 64-bit value before the cast, so the chosen min and max must fit T.
template <typename T>
Apply number(T& (*field)(MachineConfig&), int64_t min, int64_t max) {
  return [field, min, max](MachineConfig& c, const std::string& v) {
    auto n = parseNumber(v);
    if (!n || *n < min || *n > max) return false;
    field(c) = static_cast<T>(*n);
    return true;
  };
}

Apply flag(bool& (*field)(MachineConfig&)) {
  return [field](MachineConfig& c, const std::string& v) {
    // Only the exact strings "0" and "1" are accepted; "true", "yes" or "01" are refused.
    if (v != "0" && v != "1") return false;
    field(c) = v == "1";
    return true;
  };
}

template <typename Enum>
Apply choice(Enum& (*field)(MachineConfig&),
             std::initializer_list<std::pair<const char*, Enum>> choices) {
  // Copied into a vector because an initializer_list's backing array does not outlive this call,
  // while the returned lambda does.
  std::vector<std::pair<const char*, Enum>> list(choices);
  return [field, list](MachineConfig& c, const std::string& v) {
    for (const auto& [name, value] : list) {
      if (v == name) {
        field(c) = value;
        return true;
      }
    }
    return false;
  };
}

constexpr int64_t kMaxU32 = 0xFFFFFFFFll;
constexpr int64_t kMaxI32 = 0x7FFFFFFFll;
// Caps LatencyTimerMs.
constexpr int64_t kMaxLatencyMs = 255;     // the largest latency timer an adapter offers
// Upper bound for the adapter delays given in ms; the microsecond delay GlitchAfterUs uses this
// times 1000.
constexpr int64_t kMaxFaultMs = 3600000;   // an hour: any longer is no fault of a line

// Built once, on the first call, as a function-local static. Key matching is exact and
// case-sensitive, so the adapter keys must be written with their leading capital.
const std::map<std::string, Apply>& settingTable() {
  static const std::map<std::string, Apply> table = {
      {"programNumber", text(&MachineConfig::programNumber)},
      {"hardwareVersion", text(&MachineConfig::hardwareVersion)},
      {"softwareVersion", text(&MachineConfig::softwareVersion)},
      {"companyCode", text(&MachineConfig::companyCode)},
      {"baudRate", number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.baudRate; }, 1, kMaxU32)},
      {"flashWriteDelayUs",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.flashWriteDelayUs; }, 0, kMaxU32)},
      {"silent", flag([](MachineConfig& c) -> bool& { return c.faults.silent; })},
      {"handshakeFault",
       choice<HandshakeFault>([](MachineConfig& c) -> HandshakeFault& { return c.faults.handshake; },
                              {{"none", HandshakeFault::None},
                               {"silent", HandshakeFault::Silent},
                               {"wrongCode", HandshakeFault::WrongCode},
                               {"lowerCase", HandshakeFault::LowerCaseCode}})},
      {"handshakeFaultOn",
       choice<HandshakeTarget>([](MachineConfig& c) -> HandshakeTarget& { return c.faults.handshakeOn; },
                               {{"probe", HandshakeTarget::Probe},
                                {"code", HandshakeTarget::Code},
                                {"both", HandshakeTarget::Both}})},
      {"handshakeFaultAttempts",
       number<int32_t>([](MachineConfig& c) -> int32_t& { return c.faults.handshakeAttempts; }, -1, kMaxI32)},
      {"wrongCode", [](MachineConfig& c, const std::string& v) {
         auto t = parseText(v);
         if (!t) return false;
         c.faults.wrongCode = *t;
         return true;
       }},
      {"identityFault",
       choice<IdentityFault>([](MachineConfig& c) -> IdentityFault& { return c.faults.identity; },
                             {{"none", IdentityFault::None},
                              {"silent", IdentityFault::Silent},
                              {"garbledChecksum", IdentityFault::GarbledChecksum},
                              {"lowHighChecksum", IdentityFault::LowHighChecksum},
                              {"firstByte02", IdentityFault::FirstByte02},
                              {"zeroInPayload", IdentityFault::ZeroInPayload}})},
      {"identityFaultOn", [](MachineConfig& c, const std::string& v) {
         // "all" is stored as 0, the value the identity fault treats as matching M, P and F.
         if (v == "all") {
           c.faults.identityOn = 0;
           return true;
         }
         // Only the single letters M, P and F are accepted. The stored char is compared with the
         // request byte itself.
         if (v != "M" && v != "P" && v != "F") return false;
         c.faults.identityOn = v[0];
         return true;
       }},
      {"identityFaultAttempts",
       number<int32_t>([](MachineConfig& c) -> int32_t& { return c.faults.identityAttempts; }, -1, kMaxI32)},
      {"unplugOn",
       choice<UnplugStep>([](MachineConfig& c) -> UnplugStep& { return c.faults.unplugOn; },
                          {{"none", UnplugStep::None},
                           {"M", UnplugStep::ProgramNumberRequest},
                           {"P", UnplugStep::HardwareRequest},
                           {"F", UnplugStep::SoftwareRequest},
                           {"block", UnplugStep::DataBlock},
                           {"byte", UnplugStep::Byte}})},
      {"unplugAt", number<int32_t>([](MachineConfig& c) -> int32_t& { return c.faults.unplugAt; }, 1, kMaxI32)},
      {"replugAfterMs",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.faults.replugAfterMs; }, 0, kMaxU32)},
      {"plugInAtMs",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.faults.plugInAtMs; }, 0, kMaxU32)},
      {"openFailureCode",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.faults.openFailureCode; }, 1, kMaxU32)},
      {"openFailures",
       number<int32_t>([](MachineConfig& c) -> int32_t& { return c.faults.openFailures; }, -1, kMaxI32)},
      {"blockFault", [](MachineConfig& c, const std::string& v) {
         auto fault = blockFaultNamed(v);
         if (!fault) return false;
         c.faults.block = *fault;
         return true;
       }},
      {"lateReplyMs",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.faults.lateReplyMs; }, 0, kMaxU32)},
      {"faultSeed",
       number<uint64_t>([](MachineConfig& c) -> uint64_t& { return c.faults.faultSeed; }, 0, INT64_MAX)},
      {"faultRate",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.faults.faultRatePerMille; }, 0, 1000)},
      {"faultKinds", [](MachineConfig& c, const std::string& v) {
         // Splits the value on commas; every piece must be a fault name other than "none". An
         // empty value, an empty piece (as in "nak,,eot") or a trailing comma all fail. For
         // example "nak,lostReply" gives [Nak, LostReply], and that list replaces the default
         // kinds completely.
         std::vector<BlockFault> kinds;
         size_t start = 0;
         for (;;) {
           const size_t comma = v.find(',', start);
           auto fault = blockFaultNamed(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
           if (!fault || *fault == BlockFault::None) return false;
           kinds.push_back(*fault);
           if (comma == std::string::npos) break;
           start = comma + 1;
         }
         c.faults.faultKinds = kinds;
         return true;
       }},
      {"strayBytes", [](MachineConfig& c, const std::string& v) {
         auto t = parseText(v);
         if (!t) return false;
         c.faults.strayBytes = *t;
         return true;
       }},
      {"loader",
       choice<LoaderKind>([](MachineConfig& c) -> LoaderKind& { return c.loader; },
                          {{"ignoresNumbers", LoaderKind::IgnoresNumbers},
                           {"dropsRepeats", LoaderKind::DropsRepeats}})},
      {"blockFaultAt", number<int32_t>([](MachineConfig& c) -> int32_t& { return c.faults.blockAt; }, 1, kMaxI32)},
      {"blockFaultAttempts",
       number<int32_t>([](MachineConfig& c) -> int32_t& { return c.faults.blockAttempts; }, -1, kMaxI32)},
      {"noStartSignal", flag([](MachineConfig& c) -> bool& { return c.faults.noStartSignal; })},
      {"LatencyTimerMs",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.adapter.latencyTimerMs; }, 0, kMaxLatencyMs)},
      {"DoubledReplyAtBlock",
       number<int32_t>([](MachineConfig& c) -> int32_t& { return c.adapter.doubledReplyAtBlock; }, 0, kMaxI32)},
      {"DoubledReplyMs",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.adapter.doubledReplyMs; }, 0, kMaxFaultMs)},
      {"GlitchAtBlock",
       number<int32_t>([](MachineConfig& c) -> int32_t& { return c.adapter.glitchAtBlock; }, 0, kMaxI32)},
      {"GlitchAfterUs",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.adapter.glitchAfterUs; }, 0, kMaxFaultMs * 1000)},
      {"GlitchAtMs",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.adapter.glitchAtMs; }, 0, kMaxU32 / 1000)},
      {"GlitchByte", number<uint8_t>([](MachineConfig& c) -> uint8_t& { return c.adapter.glitchByte; }, 0, 255)},
      {"HeldReplyAtBlock",
       number<int32_t>([](MachineConfig& c) -> int32_t& { return c.adapter.heldReplyAtBlock; }, 0, kMaxI32)},
      {"HeldReplyMs",
       number<uint32_t>([](MachineConfig& c) -> uint32_t& { return c.adapter.heldReplyMs; }, 0, kMaxFaultMs)},
  };
  return table;
}

}  // namespace

// Any value missing from the name table comes back as "?" instead of a null pointer.
const char* blockFaultName(BlockFault fault) {
  for (const auto& [text, value] : kBlockFaultNames) {
    if (value == fault) return text;
  }
  return "?";
}

bool applySetting(MachineConfig& config, const std::string& key, const std::string& value,
                  std::string& error) {
  const auto& table = settingTable();
  const auto it = table.find(key);
  if (it == table.end()) {
    error = "unknown setting: " + key;
    return false;
  }
  // The setter works on a copy, so config changes only when the whole value is accepted, whatever
  // a setter wrote before it failed.
  MachineConfig changed = config;
  if (!it->second(changed, value)) {
    error = "bad value for " + key + ": " + value;
    return false;
  }
  config = changed;
  return true;
}

}  // namespace veltrin::sim
