#pragma once
// How the simulated machine is set up: identity texts, pacing and faults.
// The same "key=value" settings drive machine-sim's command line and the
// bridge library's settings file.
//
// Settings (applySetting). Texts take \xHH escapes for any byte (GBK text,
// a zero byte); numbers are decimal or 0x-hex; "attempts" of -1 mean "always".
//   programNumber, hardwareVersion, softwareVersion   identity texts (GBK)
//   companyCode=QMRX                 the code it expects and answers with
//   baudRate=38400                   initial serial speed (the bridge's mode block changes it)
//   flashWriteDelayUs=N              delay before each data-frame reply
//   silent=1                         switched off: answers nothing at all
//   handshakeFault=none|silent|wrongCode|lowerCase
//   handshakeFaultOn=probe|code|both   which request it spoils: 0x7F, the code, or both
//   handshakeFaultAttempts=N         how many answers it spoils (-1: all)
//   wrongCode=TEXT                   the answer of the wrongCode fault
//   identityFault=none|silent|garbledChecksum|lowHighChecksum|firstByte02|zeroInPayload
//   identityFaultOn=M|P|F|all        which identity request it spoils
//   identityFaultAttempts=N          how many replies it spoils (-1: all)
//   unplugOn=none|M|P|F|block        the cable is pulled when this arrives...
//   unplugAt=N                       ...for the Nth time (M, P, F) or at data block N (1-based)
//   replugAfterMs=N                  cable back after N ms (0: stays pulled)
//   plugInAtMs=N                     cable first plugged in at N ms after start
//   openFailureCode=0xE0000012       what opening the bridge returns...
//   openFailures=N                   ...for the first N opens while plugged in
//   blockFault=none|nak|noReply|cancel|eot   loader's answer to a data block...
//   blockFaultAt=K                   ...for data block K (1-based, counted by flash position)
//   blockFaultAttempts=N             ...for the first N frames that carry block K (-1: all)
//   noStartSignal=1                  the loader never sends 'C' (it still takes data frames)
#include <cstdint>
#include <string>

namespace veltrin::sim {

enum class HandshakeFault : uint8_t { None, Silent, WrongCode, LowerCaseCode };
enum class HandshakeTarget : uint8_t { Probe, Code, Both };
enum class IdentityFault : uint8_t {
  None,
  Silent,
  GarbledChecksum,
  LowHighChecksum,
  FirstByte02,
  ZeroInPayload,  // the text, a zero byte, then bytes that must not be shown
};
enum class UnplugStep : uint8_t { None, ProgramNumberRequest, HardwareRequest, SoftwareRequest, DataBlock };
enum class BlockFault : uint8_t { None, Nak, NoReply, Cancel, Eot };

inline constexpr int32_t kAlways = -1;

struct MachineFaults {
  bool silent = false;

  HandshakeFault handshake = HandshakeFault::None;
  HandshakeTarget handshakeOn = HandshakeTarget::Both;
  int32_t handshakeAttempts = kAlways;
  std::string wrongCode = "QMRY";

  IdentityFault identity = IdentityFault::None;
  char identityOn = 0;  // 'M', 'P', 'F', or 0 for all three
  int32_t identityAttempts = kAlways;

  UnplugStep unplugOn = UnplugStep::None;
  int32_t unplugAt = 1;
  uint32_t replugAfterMs = 0;  // 0: the cable stays pulled
  uint32_t plugInAtMs = 0;

  uint32_t openFailureCode = 0;
  int32_t openFailures = 0;

  BlockFault block = BlockFault::None;
  int32_t blockAt = 1;
  int32_t blockAttempts = 1;

  bool noStartSignal = false;
};

struct MachineConfig {
  std::string programNumber;    // GBK
  std::string hardwareVersion;  // GBK
  std::string softwareVersion;  // GBK
  std::string companyCode = "QMRX";
  uint32_t baudRate = 38400;
  uint32_t flashWriteDelayUs = 0;  // per data block, before the reply
  MachineFaults faults;
};

// Applies one setting; false (and `error` set) for an unknown key or a bad value.
bool applySetting(MachineConfig& config, const std::string& key, const std::string& value,
                  std::string& error);

}  // namespace veltrin::sim
